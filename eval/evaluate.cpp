#include "eval/evaluate.h"

#include "board/geometry.h"
#include "board/movetables.h"

namespace tessark {

namespace {
constexpr int LAZY_MARGIN = 325;
constexpr int SEVENTH_RANK_PAWN = 100;
constexpr int SIXTH_RANK_PAWN = 50;
constexpr int BISHOP_PAIR = 50;
constexpr int mobilityWeight[9] = {0, 0, 2, 2, 3, 2, 2, 1, 0};
}  // namespace

template <int W>
int evaluate(const Position<W>& pos, int alpha, int beta) {
  const BoardGeometry<W>& g = geometry<W>;
  int d = pos.material;
  const int m = pos.sideToMove == WHITE ? d : -d;
  if (m + LAZY_MARGIN < alpha || m - LAZY_MARGIN > beta) return m;

  int bishops[2] = {0, 0};
  int kingZoneTally[2] = {0, 0};
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int sq = pos.pieceList[i];
    const PieceCode c = pos.board[sq];
    const int kind = kindOf(c), colour = colourOf(c);
    if (kind == PAWN) {
      const int row = g.squareCoords[sq].row;
      if (colour == WHITE)
        d += row == 1 ? SEVENTH_RANK_PAWN : row == 2 ? SIXTH_RANK_PAWN : 0;
      else
        d -= row == 6 ? SEVENTH_RANK_PAWN : row == 5 ? SIXTH_RANK_PAWN : 0;
      continue;
    }
    if (kind < KNIGHT || kind > QUEEN) continue;
    if (kind == BISHOP) ++bishops[colour];
    const int enemy = 1 - colour;
    const bool nearKing = g.kingAdjacent[sq][pos.kingSquare[enemy]] != 0;
    const int award = 3 * exchangeValue[kind];
    // Each leap or ray counts its empty squares and a first enemy blocker.
    int count = 0, emptySquares = 0;
    for (const WalkGroup group : walkGroups<W>(kind, sq)) {
      for (const int t : group) {
        const PieceCode v = pos.board[t];
        if (v != 0) {
          count += colourOf(v) != colour;
          break;
        }
        ++emptySquares;
      }
    }
    count += emptySquares;
    if (nearKing) kingZoneTally[enemy] -= award * emptySquares;
    d += colour == WHITE ? mobilityWeight[kind] * count : -mobilityWeight[kind] * count;
  }
  if (bishops[WHITE] > 1) d += BISHOP_PAIR;
  if (bishops[BLACK] > 1) d -= BISHOP_PAIR;
  d += kingZoneTally[WHITE] - kingZoneTally[BLACK];
  return pos.sideToMove == WHITE ? d : -d;
}

template int evaluate<8>(const Position<8>&, int, int);
template int evaluate<10>(const Position<10>&, int, int);

}  // namespace tessark
