// The think driver: iterative deepening over the root moves under a time budget, with an
// aspiration window of +-ASPIRATION_MARGIN around the previous iteration's score, then the
// "move" line and the move played. Later iterations share the budget from the think's
// start; iteration 1 has no budget of its own and always runs to its end unless the
// engine's poll hook stops it. The poll hook, when set, is asked at every clock check of
// every iteration and once more right after iteration 1: when it stops the search, the
// result is the best move found so far (the first root move when none has a score yet),
// as when the budget runs out. What a stop from the input means beyond that (a move now,
// or a search to be dropped) is the front end's business.
#pragma once

#include <cstdint>

#include "board/makemove.h"
#include "search/engine.h"
#include "search/root.h"

namespace tessark {

constexpr int ASPIRATION_MARGIN = 10;
constexpr int32_t FIRST_ITERATION_SPAN = 0x3FFFFFFF;

// How far a search has come, for a front end that looks at it while it runs (from its
// poll hook) or afterwards.
struct SearchProgress {
  int depth = 0;                        // the iteration running, or the last one once it has ended
  bool firstIterationDone = false;      // iteration 1 has run to its end
  const RootMove* rootMoves = nullptr;  // the root list in the order of the iteration running;
                                        // null once the search has ended
  int count = 0;                        // the number of root moves
};

// Told at the end of each iteration of a search of several lines (engine.limits.multiPv
// above 1, or a skill level): the iteration's depth and how many of engine.pvLines to show,
// best first. When an iteration is cut short, its first line is what it had found and the
// other lines are those of the iteration before.
template <int W>
using LinesReport = void (*)(const Engine<W>& engine, int depth, int lineCount);

// The iterative deepening alone: searches the engine's position under the budget, the
// depth cap engine.maxIterations and engine.limits, tells `report` of every root
// improvement (with one line) or `linesReport` of every iteration's lines (with several),
// and returns the best move found (0 when the position has no legal move). It prints
// nothing and plays nothing, so every front end (a game's think, analysis, another
// protocol) runs the very same search. With `progress`, keeps it up to date. At the
// default limits it is the one search of the engine. Afterwards engine.pvLines[0] holds
// the line of the best move (with several lines, all of them, best first).
template <int W>
Move searchBestMove(Engine<W>& engine, int32_t timeBudget, RootImprovement<W> report,
                    SearchProgress* progress = nullptr, LinesReport<W> linesReport = nullptr);

// Writes the "move" line for `move` and plays it on the engine's position, filling
// `played` when given.
template <int W>
void playMove(Engine<W>& engine, Move move, UndoRecord* played = nullptr);

// A game's think: searchBestMove with the thinking lines printed, then the move played by
// playMove. Returns the move played (0 when there is none).
template <int W>
Move think(Engine<W>& engine, int32_t timeBudget, UndoRecord* played = nullptr);

// One line of thinking output: depth, fail-high mark, score, centiseconds, nodes, PV.
template <int W>
void printThinkingLine(const Engine<W>& engine, int depth, int score, int beta);

}  // namespace tessark
