// Perft: counts the leaves of the legal move tree of a position to a given depth, making
// and unmaking every move of it, the last ply included.
#pragma once

#include <cstdint>

#include "board/legal.h"
#include "board/position.h"

namespace tessark {

// Deeper requests are counted to this depth: each level keeps a move buffer on the stack,
// and no tree this deep could be counted in any case.
constexpr int PERFT_MAX_DEPTH = 1000;

// Counts the leaves of the legal move tree of `depth` (1 for depth 0 or less). Afterwards
// the position is the one it started from, its piece list in the order that making and
// taking back every move of the tree in generation order leaves it (the order a later
// search generates from).
template <int W>
uint64_t perft(int depth, Position<W>& pos);

// Perft divided by root move: calls visit(move, leaves) for each legal move in generation
// order, with the leaves of the tree of depth - 1 below it, and returns their total, which
// is perft(depth). The position and its piece list end as perft leaves them. Depth 0 or
// less has no root moves to divide by: 1, and no call.
template <int W, class Visit>
uint64_t perftDivide(int depth, Position<W>& pos, Visit&& visit) {
  if (depth <= 0) return 1;
  uint64_t total = 0;
  const auto each = [&](Move move) {
    const uint64_t leaves = perft(depth - 1, pos);
    visit(move, leaves);
    total += leaves;
  };
  if (pos.sideToMove == WHITE)
    forEachLegalMoveAs<W, WHITE>(pos, each);
  else
    forEachLegalMoveAs<W, BLACK>(pos, each);
  return total;
}

}  // namespace tessark
