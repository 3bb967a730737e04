// Perft: counts the leaves of the legal move tree of a position to a given depth, making
// and unmaking every move of it, the last ply included.
#pragma once

#include <cstdint>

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

}  // namespace tessark
