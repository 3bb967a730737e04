#include "eval/evaluate.h"

#include "board/attack.h"
#include "board/geometry.h"
#include "board/movetables.h"
#include "board/sliderattacks.h"

namespace tessark {

namespace {
constexpr int LAZY_MARGIN = 325;
constexpr int SEVENTH_RANK_PAWN = 100;
constexpr int SIXTH_RANK_PAWN = 50;
constexpr int BISHOP_PAIR = 50;
constexpr int mobilityWeight[9] = {0, 0, 2, 2, 3, 2, 2, 1, 0};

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

// Tables: on the 64-square board, each piece's squares come from the attack tables, all its
// rays at once; the counts are those of the walks.
template <int W, bool Tables>
int evaluateWith(const Position<W>& pos, int alpha, int beta) {
  const BoardGeometry<W>& g = geometry<W>;
  int d = pos.material;
  const int m = pos.sideToMove == WHITE ? d : -d;
  if (m + LAZY_MARGIN < alpha || m - LAZY_MARGIN > beta) return m;
  const SquareBits<W> all = pos.occupied[WHITE] | pos.occupied[BLACK];
  const auto pieces = [&](int colour, int kind) { return pos.pieces[pieceSetOf(colour, kind)]; };

  // Pawns two and one rows before promotion (White's move towards row 0), and the bishop
  // pairs. A set with more than one square loses its lowest and still holds one.
  const auto count = [](SquareBits<W> set) {
    int n = 0;
    forEachSquare<W>(set, [&](int) { ++n; });
    return n;
  };
  d += SEVENTH_RANK_PAWN * (count(pieces(WHITE, PAWN) & rowBits<W>(1)) - count(pieces(BLACK, PAWN) & rowBits<W>(6)));
  d += SIXTH_RANK_PAWN * (count(pieces(WHITE, PAWN) & rowBits<W>(2)) - count(pieces(BLACK, PAWN) & rowBits<W>(5)));
  const SquareBits<W> whiteBishops = pieces(WHITE, BISHOP), blackBishops = pieces(BLACK, BISHOP);
  if ((whiteBishops & (whiteBishops - 1)) != 0) d += BISHOP_PAIR;
  if ((blackBishops & (blackBishops - 1)) != 0) d -= BISHOP_PAIR;

  // Mobility, each kind of each colour taken by code made for it, so that its weights and
  // walks are known when compiling. Each leap or ray counts its empty squares and a first
  // enemy blocker into the mobility count, its empty squares alone into the award of a
  // piece next to the enemy king. The two run as one tally, the count in the low half:
  // each square reached adds one to both halves, less what STOP_TALLY says of the piece on
  // it (read with the piece's own colour bit flipped away). Each walk's tally is at least 0
  // in both halves, so a piece's walks add up in one tally.
  // All eight leaps, without a branch: the padding is the piece's own square, which adds
  // nothing.
  const auto leaps = [&](int sq, unsigned flip) {
    int tally = 0;
    for (const uint8_t t : knightLeaps<W>.square[sq]) tally += BOTH - STOP_TALLY.of[pos.board[t] ^ flip];
    return tally;
  };
  // A ray's squares up to its first piece, from the occupied sets: the steps to where a
  // walk stops (the whole ray when it holds no piece), less what stands there. On an empty
  // ray the walk stops on the piece's own square, 0 steps away, and takes off one own
  // piece: the geometry's count of such rays gives it back.
  const auto rays = [&]<int First>(std::integral_constant<int, First>, int sq, unsigned flip) {
    int tally = BOTH * (First == 0 ? g.emptyRays[sq].diagonals : g.emptyRays[sq].lines);
    forEachDirection<First, 4>([&](auto direction) {
      constexpr int dir = decltype(direction)::value;
      const int stop = firstStop<W, dir>(all, sq, g.raySets[sq][dir]);
      tally += BOTH * g.distance[sq][stop] - STOP_TALLY.of[pos.board[stop] ^ flip];
    });
    return tally;
  };
  const auto mobility = [&]<int colour, int kind>(std::integral_constant<int, colour>,
                                                  std::integral_constant<int, kind>) {
    constexpr int sign = colour == WHITE ? 1 : -1;
    constexpr int countWeight = sign * mobilityWeight[kind];
    constexpr int award = sign * 3 * exchangeValue[kind];
    constexpr unsigned flip = colour == WHITE ? 0 : BLACK_BIT;
    // Each side's pieces read the adjacency row of the other side's king square.
    const uint8_t* const nearKing = g.kingAdjacent[pos.kingSquare[1 - colour]];
    if constexpr (Tables) {
      // The squares a piece reaches are those its walks reach: the empty ones and the
      // first piece of each ray. Less its own pieces, the count; less every piece, the
      // squares of the award.
      const uint64_t own = pos.occupied[colour];
      forEachSquare<W>(pieces(colour, kind), [&](int sq) {
        uint64_t reach = 0;
        if constexpr ((LEAP_ATTACKERS >> kind) & 1u) reach |= knightLeaps<W>.targets[sq];
        if constexpr ((DIAGONAL_ATTACKERS >> kind) & 1u) reach |= diagonalAttacks(sq, all);
        if constexpr ((LINE_ATTACKERS >> kind) & 1u) reach |= lineAttacks(sq, all);
        d += countWeight * squareCount<W>(reach & ~own) + award * nearKing[sq] * squareCount<W>(reach & ~all);
      });
      return;
    }
    forEachSquare<W>(pieces(colour, kind), [&](int sq) {
      int tally = 0;
      if constexpr ((LEAP_ATTACKERS >> kind) & 1u) tally += leaps(sq, flip);
      if constexpr ((DIAGONAL_ATTACKERS >> kind) & 1u) tally += rays(std::integral_constant<int, 0>{}, sq, flip);
      if constexpr ((LINE_ATTACKERS >> kind) & 1u) tally += rays(std::integral_constant<int, 4>{}, sq, flip);
      d += countWeight * (tally & 0xFFFF) + award * nearKing[sq] * (tally >> 16);
    });
  };
  const auto bothColours = [&](auto kind) {
    mobility(std::integral_constant<int, WHITE>{}, kind);
    mobility(std::integral_constant<int, BLACK>{}, kind);
  };
  bothColours(std::integral_constant<int, KNIGHT>{});
  bothColours(std::integral_constant<int, BISHOP>{});
  bothColours(std::integral_constant<int, ROOK>{});
  bothColours(std::integral_constant<int, ARCHBISHOP>{});
  bothColours(std::integral_constant<int, CHANCELLOR>{});
  bothColours(std::integral_constant<int, QUEEN>{});
  return pos.sideToMove == WHITE ? d : -d;
}

}  // namespace

template <int W>
int evaluate(const Position<W>& pos, int alpha, int beta) {
  return evaluateWith<W, Board<W>::N <= 64>(pos, alpha, beta);
}

template <int W>
int evaluateByWalks(const Position<W>& pos, int alpha, int beta) {
  return evaluateWith<W, false>(pos, alpha, beta);
}

template int evaluate<8>(const Position<8>&, int, int);
template int evaluate<10>(const Position<10>&, int, int);
template int evaluateByWalks<8>(const Position<8>&, int, int);

}  // namespace tessark
