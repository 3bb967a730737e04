#include "board/perft.h"

#include <cassert>

#include "board/leafcount.h"
#include "board/legal.h"

namespace tessark {

namespace {
// The side to move alternates with the depth, so every level knows it when compiling.
template <int W, int S>
uint64_t perftFrom(int depth, Position<W>& pos) {
  if (depth == 1) return countLeaves<W, S>(pos);
  uint64_t total = 0;
  forEachLegalMoveAs<W, S>(pos, [&](Move) { total += perftFrom<W, 1 - S>(depth - 1, pos); });
  return total;
}
}  // namespace

template <int W>
uint64_t perft(int depth, Position<W>& pos) {
  if (depth <= 0) return 1;
  const int levels = depth < PERFT_MAX_DEPTH ? depth : PERFT_MAX_DEPTH;
  const uint64_t total = pos.sideToMove == WHITE ? perftFrom<W, WHITE>(levels, pos) : perftFrom<W, BLACK>(levels, pos);
  assert(positionIsConsistent(pos));
  return total;
}

template uint64_t perft<8>(int, Position<8>&);
template uint64_t perft<10>(int, Position<10>&);

}  // namespace tessark
