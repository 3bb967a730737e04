#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/geometry.h"

namespace tessark {

namespace {
constexpr int LAZY_MARGIN = 325;
constexpr int SEVENTH_RANK_PAWN = 100;
constexpr int SIXTH_RANK_PAWN = 50;
constexpr int BISHOP_PAIR = 50;
// Per empty square reached by a piece next to the enemy king, times the piece's exchange value.
constexpr int KING_PROXIMITY_FACTOR = 3;
}  // namespace

template <int W>
int evaluate(const Position<W>& pos, int alpha, int beta) {
  const BoardGeometry<W>& g = geometry<W>;
  int d = pos.material;
  const int m = pos.sideToMove == WHITE ? d : -d;
  if (m + LAZY_MARGIN < alpha || m - LAZY_MARGIN > beta) return m;
  const SquareBits<W> all = pos.occupied[WHITE] | pos.occupied[BLACK];
  const auto pieces = [&](int colour, int kind) { return pos.pieces[pieceSetOf(colour, kind)]; };

  // Pawns two and one rows before promotion (White's move towards row 0), and the bishop
  // pairs. A set with more than one square loses its lowest and still holds one.
  d += SEVENTH_RANK_PAWN *
       (squareCount<W>(pieces(WHITE, PAWN) & rowBits<W>(1)) - squareCount<W>(pieces(BLACK, PAWN) & rowBits<W>(6)));
  d += SIXTH_RANK_PAWN *
       (squareCount<W>(pieces(WHITE, PAWN) & rowBits<W>(2)) - squareCount<W>(pieces(BLACK, PAWN) & rowBits<W>(5)));
  const SquareBits<W> whiteBishops = pieces(WHITE, BISHOP), blackBishops = pieces(BLACK, BISHOP);
  if ((whiteBishops & (whiteBishops - 1)) != 0) d += BISHOP_PAIR;
  if ((blackBishops & (blackBishops - 1)) != 0) d -= BISHOP_PAIR;

  // Mobility: a piece reaches the empty squares of each leap and ray and its first piece.
  // Those that hold no own piece count, times the kind's weight; a piece next to the enemy
  // king earns the award for each empty one. Each kind of each colour is taken by code made
  // for it, so that its weights and attacks are known when compiling.
  const auto mobility = [&]<int colour, int kind>(std::integral_constant<int, colour>,
                                                  std::integral_constant<int, kind>) {
    constexpr int sign = colour == WHITE ? 1 : -1;
    constexpr int countWeight = sign * mobilityWeight[kind];
    constexpr int award = sign * KING_PROXIMITY_FACTOR * exchangeValue[kind];
    // clang-analyzer reads the geometry tables of a variable template as uninitialised.
    // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.Assign)
    const uint8_t* const nearKing = g.kingAdjacent[pos.kingSquare[1 - colour]];
    const SquareBits<W> own = pos.occupied[colour];
    forEachSquare<W>(pieces(colour, kind), [&](int sq) {
      const SquareBits<W> reach = attacksFrom<W>(kind, sq, all);
      d += countWeight * squareCount<W>(reach & ~own);
      if (nearKing[sq]) [[unlikely]]
        d += award * squareCount<W>(reach & ~all);
    });
  };
  forEachKind<ATTACK_MOVERS>([&](auto kind) {
    mobility(std::integral_constant<int, WHITE>{}, kind);
    mobility(std::integral_constant<int, BLACK>{}, kind);
  });
  return pos.sideToMove == WHITE ? d : -d;
}

template int evaluate<8>(const Position<8>&, int, int);
template int evaluate<10>(const Position<10>&, int, int);

}  // namespace tessark
