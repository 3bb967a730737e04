// The think driver: iterative deepening over the root moves under a time budget, with an
// aspiration window of +-ASPIRATION_MARGIN around the previous iteration's score, then the
// "move" line and the move played. Iteration 1 always runs to its end, so a position with a
// legal move always gets an answer; later iterations share the budget from the think's start.
// The engine's poll hook, when set, can end the think early from iteration 2 on ("move
// now"): the move is then the best one found so far, as when the budget runs out.
#pragma once

#include <cstdint>

#include "board/makemove.h"
#include "search/engine.h"
#include "search/root.h"

namespace tessark {

constexpr int ASPIRATION_MARGIN = 10;
constexpr int32_t FIRST_ITERATION_SPAN = 0x3FFFFFFF;

// The iterative deepening alone: searches the engine's position under the budget (and
// engine.maxIterations), tells `report` of every root improvement, and returns the best move
// found (0 when the position has no legal move). It prints nothing and plays nothing, so
// every front end (a game's think, analysis, another protocol) runs the very same search.
template <int W>
Move searchBestMove(Engine<W>& engine, int32_t timeBudget, RootImprovement<W> report);

// A game's think: searchBestMove with the thinking lines printed, then the "move" line and
// the move played. Returns the move played (0 when there is none) and, with `played`, fills
// its undo record.
template <int W>
Move think(Engine<W>& engine, int32_t timeBudget, UndoRecord* played = nullptr);

// One line of thinking output: depth, fail-high mark, score, centiseconds, nodes, PV.
template <int W>
void printThinkingLine(const Engine<W>& engine, int depth, int score, int beta);

}  // namespace tessark
