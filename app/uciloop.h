// The UCI front end (the tessark-uci program): the same two engines and the same search as
// the xboard program, spoken to in the Universal Chess Interface. One line is one command;
// every reply goes out whole, at once, and lines are read whole, however long. What the
// interface gets wrong (an unknown command, a malformed line, a refused position or option)
// is answered with one "info string" line and changes nothing; a refused move in
// "position ... moves" is named so, and the position is the one the moves before it reach.
//
// A "go" runs the search in the loop's thread, as the xboard program's think does. While it
// runs, the loop looks at the lines that arrive, in order, and handles them as they come:
// "isready" is answered at once, "stop" ends the search, "ponderhit" after "go ponder" lets
// it run on under the go's own limits, "quit" ends the search and the program, and what
// changes nothing (an unknown word) is answered at once. A command that sets up or starts
// something ("position", "go", "setoption", "ucinewgame", "uci") waits for the search to
// end, and the lines behind it keep their order; behind a waiting "go" every line waits, so
// that a "stop" there ends the search of that "go", and a "quit" comes after it.
// Every "go" ends in exactly one "bestmove"; after "go infinite" (or "go ponder") it comes
// only once "stop" (or "ponderhit") has arrived, or the input has ended.
//
// The options are those of a serious UCI engine: the table's size, MultiPV, skill levels,
// the move overhead of the time allocation. At their defaults, "position fen F" and
// "go depth d" give the lines of the xboard program's think to depth d on F.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/game.h"
#include "app/input.h"
#include "app/timebudget.h"
#include "board/perft.h"
#include "search/nodes.h"
#include "search/skill.h"

namespace tessark {

// The Hash option in MiB: by default the table every engine is built with.
constexpr int DEFAULT_HASH_MB = int(TT_ENTRY_COUNT * sizeof(HashEntry) >> 20);
constexpr int MAX_HASH_MB = 16384;
constexpr int MAX_MOVE_OVERHEAD = 5000;

class UciLoop final : private SearchListener {
 public:
  UciLoop() = default;
  // Reads commands from the file descriptor until "quit" or the end of input.
  void run(int fd);
  // Handles one line (without its line end) outside any search; false on "quit". A "go"
  // handled this way searches without looking at further input, and "go infinite" ends
  // after its search.
  bool handleLine(std::string_view line);

  Game& game() { return game_; }
  Engine<8>& normalEngine() { return game_.normalEngine(); }
  Engine<10>& capablancaEngine() { return game_.capablancaEngine(); }

  // The deepest a "go" searches, the deepest "go perft" counts and the largest table
  // "Hash" allocates, whatever they ask for (the fuzz target lowers them).
  int iterationCap = MAX_ITERATIONS;
  int perftCap = PERFT_MAX_DEPTH;
  int hashCapMegabytes = MAX_HASH_MB;

 private:
  bool handle(std::string_view command, std::string_view args);
  void setPosition(std::string_view args);
  struct GoRequest {
    SearchLimits limits;
    bool infinite = false;
    bool perft = false;
    long long perftDepth = 0;
  };
  // What a "go" asks for; what cannot be read is named in an "info string" and left out.
  void readGo(std::string_view args, GoRequest& go);
  void go(std::string_view args);
  void perft(long long depth);
  void setOption(std::string_view args);
  void selectVariant(bool capablanca);
  // Gives the selected variant's table the size of the Hash option, when it has another.
  void resizeTable(bool capablanca);
  // The last line of a search that ended between two reports, and the "bestmove".
  void finish(const SearchResult& result);
  // Answers a command that changes nothing, during a search or not; false for any other.
  bool answerAside(std::string_view command);
  // Looks at a line that arrived during a search (or while "go infinite" waits for "stop"):
  // true when it was for the search and has been dealt with.
  bool lookDuringSearch(std::string_view line);
  // The reader's judge during a search: takes out the lines lookDuringSearch dealt with.
  // Every line counts the same, whenever it arrived.
  static LineReader::Verdict judgeDuringSearch(void* context, std::string_view line, bool late);

  void improved(const RootReport& report) override;
  PollAnswer poll() override;
  // One "info string" line made of the given pieces, written at once; a piece is cut short
  // where the line would pass the room for two full xboard lines.
  void infoString(std::initializer_list<std::string_view> pieces);

  Game game_;
  LineReader* reader_ = nullptr;  // set while run() reads
  // While a search runs: whether it waits for "stop", and what arrived for it.
  bool infinite_ = false;
  bool pondering_ = false;
  bool holding_ = false;     // a line waits for the end of the search: so do later ones
  bool goWaiting_ = false;   // one of them is a "go": a "stop" behind it is for that search
  bool goInfinite_ = false;  // the "go" said "infinite" (a ponder search after "ponderhit")
  bool stopRequested_ = false;
  bool quitRequested_ = false;
  // The root move whose "currmove" line was written last, once the search has run a second.
  Move shownRootMove_ = 0;
  // The options (the table's size is the selected variant's engine's).
  int hashMegabytes_ = DEFAULT_HASH_MB;
  int multiPv_ = 1;
  int skillLevel_ = SKILL_LEVEL_MAX;
  bool limitStrength_ = false;
  int elo_ = SKILL_LEVEL_ELO[SKILL_LEVEL_MAX];
  int moveOverhead_ = DEFAULT_MOVE_OVERHEAD;
  // A "go" is read into this, outside the search (it holds the searchmoves list).
  GoRequest request_;
  char infoText_[2 * LINE_BUFFER_SIZE + 64];
};

}  // namespace tessark
