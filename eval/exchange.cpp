#include "eval/exchange.h"

#include <bit>
#include <cassert>
#include <cstdint>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/squarebits.h"

namespace tessark {

namespace {

// Longest exchange: every step but the first lifts a piece off its own square, bar a step
// of a king that stands on no piece (its square is a stale one), and two such steps never
// follow each other.
template <int W>
constexpr int MAX_STEPS = 2 * Board<W>::N + 2;

// What the exchange's captures take, and who stands where as it goes: the piece on the
// square, the king squares as the exchange moves kings, and the value of what each step
// after the first takes.
template <int W>
struct ExchangeSteps {
  PieceCode onSquare;
  int square;
  int kings[2];
  int values[MAX_STEPS<W>];
  int steps = 0;

  ExchangeSteps(const Position<W>& pos, int target)
      : onSquare(pos.board[target]), square(target), kings{pos.kingSquare[0], pos.kingSquare[1]} {}

  // `moving` takes what stands on the square, and `after` stands there then.
  int capture(PieceCode moving, PieceCode after) {
    const PieceCode taken = onSquare;
    onSquare = after;
    if (kindOf(taken) == KING) kings[colourOf(taken)] = -1;
    if (kindOf(moving) == KING) kings[colourOf(moving)] = square;
    return exchangeValue[kindOf(taken)];
  }
  void step(PieceCode moving, PieceCode after) { values[steps++] = capture(moving, after); }

  // The king's turn, once `side` has no other attacker left. It takes when the other king
  // is not next to the square. NO_KING: it does not, and the exchange ends. ON_SQUARE: it
  // stood on the square already, and the piece there moved onto itself, leaving it empty.
  // Otherwise the king's square, whose piece the caller lifts and moves. (What the king
  // moves is what stands on its king square: the king itself but for a stale square.)
  static constexpr int NO_KING = -1, ON_SQUARE = -2;
  int kingTurn(int side) {
    const BoardGeometry<W>& g = geometry<W>;
    const int king = kings[side], other = kings[1 - side];
    if (king == -1 || !g.kingAdjacent[square][king] || (other != -1 && g.kingAdjacent[square][other])) return NO_KING;
    if (king != square) return king;
    step(onSquare, 0);
    return ON_SQUARE;
  }

  // Each side takes only when that pays, from the last capture back to the first.
  int result(int first) {
    int gain = 0;
    while (steps > 0) {
      const int net = values[--steps] - gain;
      gain = net > 0 ? net : 0;
    }
    return first - gain;
  }
};

// Among several attackers of one kind, which captures first: the one a scan of the square
// in the order pawns, leaps, diagonals (directions 0-3), lines (4-7) settles on. A kind that
// attacks in one way only (knight, bishop, rook) is taken where the scan first meets it, a
// kind that attacks in two ways (archbishop, chancellor, queen) where it meets it last; a
// pawn on the lower file comes first. DIRECTION_ORDER gives each direction its place in
// that order, four bits a direction; a leap comes after every ray (of the kinds that leap,
// which one moves first changes nothing: it stands on no ray, so its capture brings no piece
// into view).
constexpr ByKind<uint32_t> DIRECTION_ORDER = byKind([](const PieceKindInfo& k) {
  const bool rays[8] = {k.diagonals, k.diagonals, k.diagonals, k.diagonals, k.lines, k.lines, k.lines, k.lines};
  const bool takesLast = int(k.leaps) + int(k.diagonals) + int(k.lines) > 1;
  int count = 0;
  for (const bool ray : rays) count += ray;
  uint32_t order = 0;
  for (int d = 0, met = 0; d < 8; ++d)
    if (rays[d]) order |= uint32_t(takesLast ? count - 1 - met++ : met++) << (4 * d);
  return order;
});
static_assert(DIRECTION_ORDER[BISHOP] == 0x3210 && DIRECTION_ORDER[ROOK] == 0x32100000);
static_assert(DIRECTION_ORDER[ARCHBISHOP] == 0x0123 && DIRECTION_ORDER[CHANCELLOR] == 0x01230000);
static_assert(DIRECTION_ORDER[QUEEN] == 0x01234567);

// The exchange on `square` after the move from `from`: both sides' attackers as one set over
// the occupied squares, the mover lifted. Each capture lifts its piece off its square and
// looks again along its ray, which brings the piece behind it into view.
template <int W>
int exchange(int from, int square, const Position<W>& pos) {
  using Bits = SquareBits<W>;
  const BoardGeometry<W>& g = geometry<W>;
  const Bits* const pieces = pos.pieces;
  const AttackerKinds<W> white = attackerKinds(pos, WHITE), black = attackerKinds(pos, BLACK);
  const Bits diagonalMovers = white.diagonal | black.diagonal, lineMovers = white.line | black.line;
  Bits occupied = (pos.occupied[WHITE] | pos.occupied[BLACK]) & ~squareBit<W>(from);
  Bits attackers = attackersTo(pos, square, occupied);
  // Takes the piece on `at` off its square, and brings into view what stood behind it.
  const auto lift = [&](int at) {
    const Bits b = squareBit<W>(at);
    attackers &= ~b;
    occupied &= ~b;
    // clang-analyzer reads the geometry tables of a variable template as uninitialised.
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
    const int d = g.lineDirection[square][at];
    if (d >= 0)
      attackers |= (d < 4 ? diagonalAttacks<W>(square, occupied) & diagonalMovers
                          : lineAttacks<W>(square, occupied) & lineMovers) &
                   g.raySets[square][d].squares & occupied;
  };
  const auto firstByDirection = [&](Bits set, int kind) {
    const uint32_t order = DIRECTION_ORDER[kind];
    int best = lowestSquare<W>(set), bestPlace = 16;
    forEachSquare<W>(set, [&](int at) {
      // clang-analyzer reads the geometry tables of a variable template as uninitialised.
      // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
      const int d = g.lineDirection[square][at];
      const int place = d >= 0 ? int(order >> (4 * d)) & 15 : 15;
      if (place < bestPlace) best = at, bestPlace = place;
    });
    return best;
  };

  const PieceCode mover = pos.board[from];
  ExchangeSteps<W> x(pos, square);
  const int first = x.capture(mover, mover);
  for (int side = 1 - colourOf(mover);; side ^= 1) {
    const Bits own = attackers & pos.occupied[side];
    if (own != 0) {
      // The least valuable kind with an attacker; `own` holds no king, so the scan stops by
      // the queen.
      const Bits* const mine = pieces + pieceSetOf(side, EMPTY);
      int kind = PAWN;
      Bits set;
      while ((set = own & mine[kind]) == 0) ++kind;
      const int at = (set & (set - 1)) == 0 || kind <= KNIGHT ? lowestSquare<W>(set) : firstByDirection(set, kind);
      lift(at);
      const PieceCode moving = makeCode(side, kind);
      x.step(moving, moving);
      continue;
    }
    const int king = x.kingTurn(side);
    if (king == x.NO_KING) break;
    if (king == x.ON_SQUARE) continue;
    // The king's square is next to the square, so it is the first on its ray unless it was
    // lifted already (or is the mover's).
    PieceCode moving = 0;
    if (occupied & squareBit<W>(king)) {
      moving = pos.board[king];
      lift(king);
    }
    x.step(moving, moving);
  }
  return x.result(first);
}

}  // namespace

template <int W>
int staticExchange(Move move, const Position<W>& pos) {
  using B = Board<W>;
  const uint32_t flags = B::flags(move);
  if (!(flags & FLAG_CAPTURE) || (flags & (FLAG_EN_PASSANT | FLAG_CASTLE)) || B::promotion(move) != 0) return 0;
  assert(pos.board[B::to(move)] != 0);  // a capture takes a piece
  return exchange<W>(B::from(move), B::to(move), pos);
}

template int staticExchange<8>(Move, const Position<8>&);
template int staticExchange<10>(Move, const Position<10>&);

}  // namespace tessark
