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
#include "app/timebudget.h"
#include "board/engine.h"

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
  // Reads commands from `in` until "quit" or the end of input. While a think runs, a "?"
  // line that arrives ends it; every other line waits for its turn.
  void run(std::FILE* in);
  // Handles one line (without its line end); false on "quit".
  bool handleLine(std::string_view line);

  Engine<8>& normalEngine() { return *engine8_; }
  Engine<10>& capablancaEngine() { return *engine10_; }

 private:
  template <int W>
  bool handle(Engine<W>& engine, std::string_view word, std::string_view args);
  // Thinks and plays the move found, as a move that can be taken back.
  template <int W>
  void thinkAndPlay(Engine<W>& engine);
  template <int W>
  GameMoves<W>& gameMoves() {
    if constexpr (W == 10)
      return *moves10_;
    else
      return *moves8_;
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
};

}  // namespace tessark
