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
// A pawn's bonus by colour and row, signed for White: two and one rows before promotion.
constexpr int PAWN_ROW_BONUS[2][8] = {{0, SEVENTH_RANK_PAWN, SIXTH_RANK_PAWN, 0, 0, 0, 0, 0},
                                      {0, 0, 0, 0, 0, -SIXTH_RANK_PAWN, -SEVENTH_RANK_PAWN, 0}};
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
      d += PAWN_ROW_BONUS[colour][g.squareCoords[sq].row];
      continue;
    }
    if (kind < KNIGHT || kind > QUEEN) continue;
    if (kind == BISHOP) ++bishops[colour];
    const int enemy = 1 - colour;
    const bool nearKing = g.kingAdjacent[sq][pos.kingSquare[enemy]] != 0;
    const int award = 3 * exchangeValue[kind];
    // Each leap or ray counts its empty squares and a first enemy blocker.
    int count = 0, emptySquares = 0;
    if (kind == KNIGHT) {
      // Single-square groups: counted without a branch per square.
      for (const int t : walkLeaps<W>(KNIGHT, sq)) {
        const PieceCode v = pos.board[t];
        emptySquares += v == 0;
        count += v != 0 && colourOf(v) != colour;
      }
    } else {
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
