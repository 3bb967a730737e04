#include "eval/evaluate.h"

#include "board/attack.h"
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
// The mobility tally of a square reached (see evaluate), indexed by the code on it with
// the mover's colour bit flipped: one own piece takes 1 off the count, any piece 1 off
// the empty squares.
constexpr int BOTH = 0x10001;
struct StopTally {
  int of[256];
  constexpr StopTally() : of() {
    for (int code = 1; code <= KING; ++code) {
      of[code] = BOTH;                 // own
      of[code | BLACK_BIT] = 1 << 16;  // enemy
    }
  }
};
constexpr StopTally STOP_TALLY{};

}  // namespace

template <int W>
int evaluate(const Position<W>& pos, int alpha, int beta) {
  const BoardGeometry<W>& g = geometry<W>;
  const SquareBits<W> all = pos.occupied[WHITE] | pos.occupied[BLACK];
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
    bishops[colour] += int(kind == BISHOP);
    const int enemy = 1 - colour;
    const bool nearKing = g.kingAdjacent[sq][pos.kingSquare[enemy]] != 0;
    const int award = 3 * exchangeValue[kind];
    // Each leap or ray counts its empty squares and a first enemy blocker: `count` takes
    // both, `emptySquares` the empty ones. The two run as one sum, the count in the low
    // half: each square reached adds one to both halves, less what STOP_TALLY says of
    // the piece on it (read with the mover's colour bit flipped away).
    const unsigned flip = unsigned(colour) << 7;
    int tally = 0;
    if ((LEAP_ATTACKERS >> kind) & 1u) {
      // All eight leaps, without a branch: the padding is the piece's own square, which
      // adds nothing.
      for (const uint8_t t : knightLeaps<W>.square[sq]) tally += BOTH - STOP_TALLY.of[pos.board[t] ^ flip];
    }
    // A ray's squares up to its first piece, from the occupied sets: the steps to where a
    // walk stops (the whole ray when it holds no piece), less what stands there. On an
    // empty ray the walk stops on the piece's own square, 0 steps away, and takes off one
    // own piece: the geometry's count of such rays gives it back.
    const auto ray = [&](auto direction) {
      constexpr int dir = decltype(direction)::value;
      const int stop = firstStop<W, dir>(all, sq, g.raySets[sq][dir]);
      tally += BOTH * g.distance[sq][stop] - STOP_TALLY.of[pos.board[stop] ^ flip];
    };
    if ((DIAGONAL_ATTACKERS >> kind) & 1u) {
      forEachDirection<0, 4>(ray);
      tally += BOTH * g.emptyRays[sq].diagonals;
    }
    if ((LINE_ATTACKERS >> kind) & 1u) {
      forEachDirection<4, 4>(ray);
      tally += BOTH * g.emptyRays[sq].lines;
    }
    const int count = tally & 0xFFFF, emptySquares = tally >> 16;
    if (nearKing) kingZoneTally[enemy] -= award * emptySquares;
    d += (1 - 2 * colour) * mobilityWeight[kind] * count;
  }
  if (bishops[WHITE] > 1) d += BISHOP_PAIR;
  if (bishops[BLACK] > 1) d -= BISHOP_PAIR;
  d += kingZoneTally[WHITE] - kingZoneTally[BLACK];
  return pos.sideToMove == WHITE ? d : -d;
}

template int evaluate<8>(const Position<8>&, int, int);
template int evaluate<10>(const Position<10>&, int, int);

}  // namespace tessark
