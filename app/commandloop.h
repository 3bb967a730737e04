// The protocol front end: reads the interface's commands one line at a time and answers
// on standard output. Both engines live here for the whole run; every command works on
// the engine of the selected variant, and only "new" touches both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/input.h"
#include "app/takeback.h"
#include "app/think.h"
#include "app/timebudget.h"
#include "search/engine.h"
#include "search/root.h"

namespace tessark {

constexpr const char* STANDARD_START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* CAPABLANCA_START = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";
// The 10-wide engine holds this position (a late endgame, White to move) from start-up until its first "new" or
// "setboard". Interfaces send "new" before any game, so none of them plays from it; it stays because the engine has
// always started so, and piped transcripts that select "capablanca" without "new" (recorded
// perft and search checks) count and think from it.
constexpr const char* CAPABLANCA_BOOT = "10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78";

// Builds the global tables of width 10, then width 8: keys, geometry, movement tables.
void initBoardTables();

class CommandLoop {
 public:
  CommandLoop();
  // Reads commands from `in` until "quit" or the end of input. A think or an analysis looks
  // at the lines that arrive while it runs (see pollInput); lines written before it began
  // wait for its end.
  void run(std::FILE* in);
  // Handles one line (without its line end); false on "quit".
  bool handleLine(std::string_view line);

  Engine<8>& normalEngine() { return *engine8_; }
  Engine<10>& capablancaEngine() { return *engine10_; }

 private:
  enum class Searching { NONE, THINK, ANALYSIS };
  // What the input asked of the search in progress.
  enum class Interruption { NONE, MOVE_NOW, DROP, QUIT };
  // The reply the last think expects, and the position it expects it in.
  struct Prediction {
    uint64_t key = 0;
    Move reply = 0;
  };

  template <int W>
  bool handle(Engine<W>& engine, std::string_view word, std::string_view args);
  // Thinks and plays the move found, as a move that can be taken back; plays nothing when
  // a command that changes the game, or "quit", arrived during the think.
  template <int W>
  void thinkAndPlay(Engine<W>& engine);
  // One analysis search of the engine's position, to the depth limit or until a command
  // that needs the command loop arrives.
  template <int W>
  void analyse(Engine<W>& engine);
  template <int W>
  Move search(Engine<W>& engine, int32_t timeBudget, Searching kind);
  // The reply to "." while analysing.
  template <int W>
  void replyStatus(const Engine<W>& engine);
  // Handles a line that arrived during an analysis at once when it leaves the analysed
  // position alone (true); false for one that the search must stop for.
  template <int W>
  bool takeDuringAnalysis(std::string_view text, std::string_view word, std::string_view args);

  // The engines' poll hook while run() reads the input.
  static bool pollInput(void* context);
  static LineReader::Verdict judgeDuringThink(void* context, std::string_view text, bool late);
  static LineReader::Verdict judgeDuringAnalysis(void* context, std::string_view text, bool late);

  template <int W>
  GameMoves<W>& gameMoves() {
    if constexpr (W == 10)
      return *moves10_;
    else
      return *moves8_;
  }
  template <int W>
  Prediction& prediction() {
    if constexpr (W == 10)
      return prediction10_;
    else
      return prediction8_;
  }

  std::unique_ptr<Engine<10>> engine10_;
  std::unique_ptr<Engine<8>> engine8_;
  std::unique_ptr<GameMoves<10>> moves10_;
  std::unique_ptr<GameMoves<8>> moves8_;
  bool capablanca_ = false;
  bool forceMode_ = false;
  int32_t timeBudget_ = INITIAL_TIME_BUDGET;  // from the last "time"
  bool fixedTime_ = false;                    // "st" in force, until a "level"
  int32_t fixedTimeBudget_ = 0;
  int depthLimit_ = 0;  // "sd" (0: none), until a "new"
  Prediction prediction8_, prediction10_;

  LineReader* reader_ = nullptr;  // while run() reads
  Searching searching_ = Searching::NONE;
  Interruption interruption_ = Interruption::NONE;
  bool lookedAgain_ = false;  // the lines passed over in iteration 1 have been shown again
  bool quitRequested_ = false;
  SearchProgress progress_;

  bool analysing_ = false;
  // The last analysis search of the position ran to its end: nothing more to print until
  // the position changes.
  bool analysisCurrent_ = false;
  // The analysed position's legal moves and the keys after each (and after each followed
  // by a pass), which tell the root move in progress from the game history.
  RootMove analysisMoves_[MOVE_LIST_CAPACITY];
  uint64_t analysisKeys_[MOVE_LIST_CAPACITY][2];
  int analysisMoveCount_ = 0;
  int analysisHistoryCount_ = 0;
};

}  // namespace tessark
