// The static evaluation written out as plainly as possible, the reference the engine's
// evaluation is compared with: the piece list taken in order, each piece's moves walked
// through its kind's movement table square by square (the table's next link past an empty
// square, its skip link past an occupied one), each term added as it is met.
#pragma once

#include "board/geometry.h"
#include "board/movetables.h"
#include "board/position.h"

namespace tessark::test {

template <int W>
int modelEvaluate(const Position<W>& pos, int alpha, int beta) {
  constexpr int LAZY_MARGIN = 325, SEVENTH = 100, SIXTH = 50, BISHOP_PAIR = 50;
  int d = pos.material;
  const int m = pos.sideToMove == WHITE ? d : -d;
  if (m + LAZY_MARGIN < alpha || m - LAZY_MARGIN > beta) return m;
  int bishops[2] = {0, 0}, kingZoneTally[2] = {0, 0};
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int sq = pos.pieceList[i];
    const PieceCode c = pos.board[sq];
    const int kind = kindOf(c), colour = colourOf(c), row = sq / W;
    if (kind == PAWN) {
      if (colour == WHITE) d += row == 1 ? SEVENTH : row == 2 ? SIXTH : 0;
      if (colour == BLACK) d -= row == 6 ? SEVENTH : row == 5 ? SIXTH : 0;
      continue;
    }
    if (kind < KNIGHT || kind > QUEEN) continue;
    if (kind == BISHOP) ++bishops[colour];
    const MoveTable<W>& table = moveTables<W>[kind];
    const bool nearKing = geometry<W>.kingAdjacent[sq][pos.kingSquare[1 - colour]];
    int count = 0;
    for (int t = table.entry[sq][sq].next; t >= 0;) {
      if (pos.board[t] == 0) {
        ++count;
        if (nearKing) kingZoneTally[1 - colour] -= 3 * exchangeValue[kind];
        t = table.entry[sq][t].next;
      } else {
        if (colourOf(pos.board[t]) != colour) ++count;
        t = table.entry[sq][t].skip;
      }
    }
    d += (colour == WHITE ? 1 : -1) * mobilityWeight[kind] * count;
  }
  if (bishops[WHITE] > 1) d += BISHOP_PAIR;
  if (bishops[BLACK] > 1) d -= BISHOP_PAIR;
  d += kingZoneTally[WHITE] - kingZoneTally[BLACK];
  return pos.sideToMove == WHITE ? d : -d;
}

}  // namespace tessark::test
