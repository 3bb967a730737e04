// The root of the search: the root move records and one iteration of the iterative
// deepening, every root move searched to the given depth inside the window, each keeping
// its score and subtree size for the next iteration's order, the best result stored.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/engine.h"

namespace tessark {

struct RootMove {
  Move move;
  uint64_t subtreeNodes;  // nodes the last search of this move took
  int32_t searchScore;    // its score then, -SCORE_INFINITE when it did not beat an earlier move
};

// Writes one record per legal move of the position, in legal-list order, and returns how
// many it wrote (room for MOVE_LIST_CAPACITY).
template <int W>
int fillRootMoves(Position<W>& pos, RootMove* list);

// Told of every root move that raises alpha, once the principal variation starts with it:
// the iteration's depth, the move's score and the window's beta. It only reports: the root
// search keeps the best move itself.
template <int W>
using RootImprovement = void (*)(const Engine<W>& engine, int depth, int score, int beta);

// Searches the listed moves to `depth` inside (alpha, beta). bestMove receives the root move
// that most recently raised alpha in this call (also left in engine.rootBestMove), 0 when
// none did. Returns -SCORE_INFINITE once the search has been stopped.
template <int W>
int searchRoot(Engine<W>& engine, Move& bestMove, int depth, int count, RootMove* rootMoves, int alpha, int beta,
               RootImprovement<W> report);

}  // namespace tessark
