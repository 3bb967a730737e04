/*
 * Picks the loop compiled for the side to move and stores each move it visits.
 */
#include "board/legal.h"

namespace tessark {

template <int W>
int legalMoves(Position<W>& pos, Move* out) {
  // Doubles as the next free slot, so refused moves leave no gaps.
  int legal = 0;
  const auto append = [&](Move move) { out[legal++] = move; };
  if (pos.sideToMove == WHITE)
    forEachLegalMoveAs<W, WHITE>(pos, append);
  else
    forEachLegalMoveAs<W, BLACK>(pos, append);
  return legal;
}

template int legalMoves<8>(Position<8>&, Move*);
template int legalMoves<10>(Position<10>&, Move*);

}  // namespace tessark
