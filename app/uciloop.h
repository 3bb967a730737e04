// The UCI front end (the tessark-uci program): the same two engines and the same search as
// the xboard program, spoken to in the Universal Chess Interface. One line is one command;
// every reply goes out whole, at once. What the interface gets wrong (an unknown command,
// a malformed line, a refused position or option) is answered with one "info string" line
// and changes nothing.
//
// A "go" runs the search in the loop's thread, as the xboard program's think does. While it
// runs, the search asks the loop at every clock check for lines that have arrived, in order:
// "isready" is answered at once, "stop" (and "quit", and "ponderhit" after "go ponder") ends
// the search, and what changes nothing (an unknown word) is answered at once; the first
// command that sets up or starts something ("position", "go", "setoption", "ucinewgame",
// "uci") waits for the search to end, and every line after it waits too, in order. Every "go" ends in exactly one
// "bestmove"; after "go infinite" (or "go ponder") it comes only once "stop" or "ponderhit" has arrived, or the input
// has ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/input.h"
#include "app/timebudget.h"
#include "search/engine.h"
#include "search/nodes.h"
#include "search/skill.h"

namespace tessark {

// The Hash option in MiB: by default the table every engine is built with.
constexpr int DEFAULT_HASH_MB = int(TT_ENTRY_COUNT * sizeof(HashEntry) >> 20);
constexpr int MAX_HASH_MB = 16384;
constexpr int MAX_MOVE_OVERHEAD = 5000;

class UciLoop {
 public:
  UciLoop();
  // Reads commands from the file descriptor until "quit" or the end of input.
  void run(int fd);
  // Handles one line (without its line end) outside any search; false on "quit". A "go"
  // handled this way searches without looking at further input, and "go infinite" ends
  // after its search.
  bool handleLine(std::string_view line);

  Engine<8>& normalEngine() { return *engine8_; }
  Engine<10>& capablancaEngine() { return *engine10_; }

  // The deepest a "go" searches, whatever it asks for (the fuzz target lowers it).
  int iterationCap = MAX_ITERATIONS;

 private:
  template <int W>
  bool handle(Engine<W>& engine, std::string_view command, std::string_view args);
  template <int W>
  void setPosition(Engine<W>& engine, std::string_view args);
  template <int W>
  void go(Engine<W>& engine, std::string_view args);
  void setOption(std::string_view args);
  void selectVariant(bool capablanca);
  // Gives the selected variant's table the size of the Hash option, when it has another.
  void resizeTable(bool capablanca);
  // Looks at a line that arrived during a search (or while "go infinite" waits for "stop"):
  // true when it was for the search and has been dealt with.
  bool lookDuringSearch(std::string_view line);
  // The reader's judge during a search: takes out the lines lookDuringSearch dealt with.
  // Every line counts the same, whenever it arrived.
  static LineReader::Verdict judgeDuringSearch(void* context, std::string_view line, bool late);
  // The poll hook of both engines during a search: true to stop it.
  bool pollDuringSearch();

  template <int W>
  Position<W>& savedPosition() {
    if constexpr (W == 10)
      return *saved10_;
    else
      return *saved8_;
  }

  std::unique_ptr<Engine<10>> engine10_;
  std::unique_ptr<Engine<8>> engine8_;
  // The position before a "position" command, put back when the command is refused.
  std::unique_ptr<Position<10>> saved10_;
  std::unique_ptr<Position<8>> saved8_;
  bool capablanca_ = false;
  // The options (the table's size is the selected variant's engine's).
  int hashMegabytes_ = DEFAULT_HASH_MB;
  int multiPv_ = 1;
  int skillLevel_ = SKILL_LEVEL_MAX;
  bool limitStrength_ = false;
  int elo_ = SKILL_LEVEL_ELO[SKILL_LEVEL_MAX];
  int moveOverhead_ = DEFAULT_MOVE_OVERHEAD;
  LineReader* reader_ = nullptr;  // set while run() reads
  // While a search runs: whether it waits for "stop", and what arrived for it.
  bool infinite_ = false;
  bool goInfinite_ = false;  // the "go" said "infinite" (a ponder search after "ponderhit")
  bool pondering_ = false;
  bool holding_ = false;  // a line has been left for after the search: so are all later ones
  bool stopRequested_ = false;
  bool quitRequested_ = false;
};

}  // namespace tessark
