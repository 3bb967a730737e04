// The think driver: iterative deepening over the root moves under a time budget, with an
// aspiration window of +-ASPIRATION_MARGIN around the previous iteration's score, then the
// "move" line and the move played. Every iteration shares the budget from the think's
// start, except that iteration 1 always has FIRST_ITERATION_FLOOR: a budget of 0 still
// gets a searched move wherever iteration 1 is quick, and a crowded position whose first
// iteration takes minutes still answers in time. The poll hook, when set, is asked at
// every clock check of every iteration and once more right after iteration 1: when it stops the search, the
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
// Far more than iteration 1 takes in any ordinary position (milliseconds at most).
constexpr int32_t FIRST_ITERATION_FLOOR = 1000;

// How far a search has come, for a front end that looks at it while it runs (from its
// poll hook) or afterwards.
struct SearchProgress {
  int depth = 0;                        // the iteration running, or the last one once it has ended
  bool firstIterationDone = false;      // iteration 1 has run to its end
  const RootMove* rootMoves = nullptr;  // the root list in the order of the iteration running;
                                        // null once the search has ended
  int count = 0;                        // the number of root moves
  // Where the line being searched starts in rootMoves (a search of several lines searches
  // line k over the moves after the k lines before it); engine.rootMoveIndex counts from it.
  int lineStart = 0;
};

// Told at the end of each iteration of a search of several lines (engine.limits.multiPv
// above 1, or a skill level): the iteration's depth and how many of engine.pvLines to show,
// best first. When an iteration is cut short, its first line is what it had found and the
// other lines are those of the iteration before.
template <int W>
using LinesReport = void (*)(const Engine<W>& engine, int depth, int lineCount);

// The iterative deepening alone: searches the engine's position under the budget, the
// depth cap engine.maxIterations and engine.limits, tells `report` (when not null) of every
// root improvement (with one line) or `linesReport` of every iteration's lines (with several),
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

// One root move that raised alpha, as the search reports it to a front end.
struct RootReport {
  int depth;
  int score;         // from the side to move's view
  int beta;          // the window's: score >= beta is a lower bound
  uint32_t elapsed;  // milliseconds since the search began
  uint64_t nodes;
  const Move* pv;    // the principal variation, ended by 0 (at most PV_LENGTH moves)
  int multiPv = 1;   // the line's rank in a search of several lines
  int selDepth = 0;  // the deepest ply the search has reached
  int hashfull = 0;  // the transposition table's fill, permille
};

// One line of thinking output for the board `width` wide: depth, fail-high mark, score,
// centiseconds, nodes, PV.
void printThinkingLine(const RootReport& report, int width);
// The same for the engine's search as it stands.
template <int W>
void printThinkingLine(const Engine<W>& engine, int depth, int score, int beta);

}  // namespace tessark
