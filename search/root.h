// One iteration of the iterative deepening: every root move searched to the given depth
// inside the window, each keeping its score and subtree size for the next iteration's
// order, a thinking line printed at every improvement, the best result stored.
#pragma once

#include "board/engine.h"
#include "board/perft.h"

namespace tessark {

template <int W>
int searchRoot(Engine<W>& engine, Move& bestMove, int depth, int count, RootMove* rootMoves, int alpha,
               int beta);

}  // namespace tessark
