#include "eval/exchange.h"

#include <bit>
#include <cassert>
#include <cstdint>

#include "board/attack.h"
#include "board/geometry.h"
#include "board/movetables.h"
#include "board/sliderattacks.h"
#include "board/squarebits.h"

namespace tessark {

namespace {

// The attackers of the target square, one 64-bit set per side. A piece is in its side's
// set when it stands on a slot from which it reaches the square: one of the knight leaps
// from the square (slot = its place in the knight's walk order), or first on one of the
// eight rays (the geometry's directions: diagonals 0-3 in the order the bishop walks them,
// lines 4-7 in the order the rook walks them), a pawn only next to the square and on the
// side it captures from. Each kind has its own run of bits, the kinds in order of value, so
// the lowest bit of a set is the least valuable attacker; within a run the bits are laid
// out so that the lowest is the one of that kind a scan of the square would settle on: the
// pawn on the lower file, the first knight in leap order, the first bishop or rook in ray
// order, and the last archbishop, chancellor or queen met in the order leaps, diagonals,
// lines.
constexpr int PAWN_BITS = 0;         // 2 bits: the lower file first
constexpr int KNIGHT_BITS = 2;       // 8: leaps in order
constexpr int BISHOP_BITS = 10;      // 4: diagonals in order
constexpr int ROOK_BITS = 14;        // 4: lines in order
constexpr int ARCHBISHOP_BITS = 18;  // 12: diagonals backwards, then leaps backwards
constexpr int CHANCELLOR_BITS = 30;  // 12: lines backwards, then leaps backwards
constexpr int QUEEN_BITS = 42;       // 8: lines backwards, then diagonals backwards

constexpr uint64_t bit(int b) { return uint64_t(1) << b; }

struct AttackerBits {
  uint64_t leap[9][8];       // by kind and leap slot
  uint64_t ray[2][2][9][8];  // by [next to the square][colour], kind and direction
  uint8_t kind[64];          // the kind of each bit
  int8_t direction[2][64];   // by colour: the ray of each bit, -1 for a leap

  constexpr AttackerBits() : leap(), ray(), kind(), direction() {
    for (int slot = 0; slot < 8; ++slot) {
      leap[KNIGHT][slot] = bit(KNIGHT_BITS + slot);
      leap[ARCHBISHOP][slot] = bit(ARCHBISHOP_BITS + 11 - slot);
      leap[CHANCELLOR][slot] = bit(CHANCELLOR_BITS + 11 - slot);
    }
    for (int d = 0; d < 8; ++d) {
      uint64_t bits[9] = {};
      if (d < 4) {
        bits[BISHOP] = bit(BISHOP_BITS + d);
        bits[ARCHBISHOP] = bit(ARCHBISHOP_BITS + 3 - d);
        bits[QUEEN] = bit(QUEEN_BITS + 7 - d);
      } else {
        bits[ROOK] = bit(ROOK_BITS + d - 4);
        bits[CHANCELLOR] = bit(CHANCELLOR_BITS + 7 - d);
        bits[QUEEN] = bit(QUEEN_BITS + 7 - d);
      }
      for (int next = 0; next < 2; ++next)
        for (int colour = 0; colour < 2; ++colour)
          for (int k = 0; k < 9; ++k) ray[next][colour][k][d] = bits[k];
    }
    // White pawns capture towards row 0, so they reach the square from directions 2 (the
    // lower file) and 0; Black's from 3 and 1.
    const int pawnDirections[2][2] = {{2, 0}, {3, 1}};
    for (int colour = 0; colour < 2; ++colour)
      for (int i = 0; i < 2; ++i) {
        const int d = pawnDirections[colour][i];
        ray[1][colour][PAWN][d] = bit(PAWN_BITS + i);
        direction[colour][PAWN_BITS + i] = int8_t(d);
      }

    for (int b = 0; b < 64; ++b) {
      const int k = b < KNIGHT_BITS       ? PAWN
                    : b < BISHOP_BITS     ? KNIGHT
                    : b < ROOK_BITS       ? BISHOP
                    : b < ARCHBISHOP_BITS ? ROOK
                    : b < CHANCELLOR_BITS ? ARCHBISHOP
                    : b < QUEEN_BITS      ? CHANCELLOR
                    : b < QUEEN_BITS + 8  ? QUEEN
                                          : EMPTY;
      kind[b] = uint8_t(k);
      if (k == PAWN) continue;
      int d = -1;
      for (int dd = 0; dd < 8; ++dd)
        if (ray[0][0][k][dd] == bit(b)) d = dd;
      direction[0][b] = direction[1][b] = int8_t(d);
    }
  }
};

constexpr AttackerBits ATTACKER_BITS{};

// The gathering's reads of AttackerBits, by piece code and for both sides at once, so
// that a square costs one entry and nothing is indexed by colour. A code's slot keeps its
// kind in the low four bits and its colour in bit 4. The leap entries of a square's
// padding slots are masked off after the leaps (see leapSlots).
struct SideBits {
  uint64_t of[2] = {0, 0};
};
constexpr int slotOfCode(int c) { return (c & 15) | ((c >> 3) & 16); }
struct CodeSlots {
  uint8_t of[256];
  constexpr CodeSlots() : of() {
    for (int c = 0; c < 256; ++c) of[c] = uint8_t(slotOfCode(c));
  }
};
constexpr CodeSlots CODE_SLOTS{};
// Read from a table: one load instead of four operations on the code.
inline int codeSlot(PieceCode c) { return CODE_SLOTS.of[c]; }
struct AttackerBitsByCode {
  SideBits leap[32][8];    // by code slot and leap slot
  SideBits ray[2][32][8];  // by [next to the square], code slot and direction
  constexpr AttackerBitsByCode() : leap(), ray() {
    for (int colour = 0; colour < 2; ++colour)
      for (int kind = EMPTY; kind <= KING; ++kind) {
        const int slot = slotOfCode(makeCode(colour, kind));
        for (int i = 0; i < 8; ++i) {
          leap[slot][i].of[colour] = ATTACKER_BITS.leap[kind][i];
          for (int next = 0; next < 2; ++next) ray[next][slot][i].of[colour] = ATTACKER_BITS.ray[next][colour][kind][i];
        }
      }
  }
};
constexpr AttackerBitsByCode ATTACKER_BITS_BY_CODE{};

// The leap bits of every kind for the first `count` slots: those a square's leaps fill.
struct LeapSlots {
  uint64_t of[9];
  constexpr LeapSlots() : of() {
    for (int count = 0; count <= 8; ++count)
      for (int i = 0; i < count; ++i)
        for (int kind = 0; kind <= KING; ++kind) of[count] |= ATTACKER_BITS.leap[kind][i];
  }
};
constexpr LeapSlots LEAP_SLOTS{};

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

// The exchange from walks along the rays, for any board and any pieces.
template <int W>
int exchangeByWalks(int from, int square, Position<W>& pos) {
  const BoardGeometry<W>& g = geometry<W>;
  const AttackerBits& bits = ATTACKER_BITS;
  PieceCode* const board = pos.board;
  const PieceCode mover = board[from];

  // The attackers with the mover lifted off its square, and the first piece on each ray
  // from the square: its square, or the square itself when the ray holds none. (A walk
  // that finds no piece stops on the ray's farthest square, then empty, or on the square
  // itself for an empty ray; see firstStop. The mover's square is emptied on the board for
  // the gathering too, for a walk that stops there.)
  uint64_t attackers[2] = {0, 0};
  int front[8];
  board[from] = 0;
  // All eight leap slots, without a branch; the padding past the square's leaps is masked
  // off afterwards.
  const AttackerBitsByCode& byCode = ATTACKER_BITS_BY_CODE;
  for (int slot = 0; slot < 8; ++slot) {
    const SideBits& b = byCode.leap[codeSlot(board[knightLeaps<W>.square[square][slot]])][slot];
    attackers[WHITE] |= b.of[WHITE];
    attackers[BLACK] |= b.of[BLACK];
  }
  const uint64_t leapsOnBoard = LEAP_SLOTS.of[knightLeaps<W>.count[square]] | ~LEAP_SLOTS.of[8];
  attackers[WHITE] &= leapsOnBoard;
  attackers[BLACK] &= leapsOnBoard;
  const SquareBits<W> occupied = (pos.occupied[WHITE] | pos.occupied[BLACK]) & ~squareBit<W>(from);
  forEachDirection<0, 8>([&](auto direction) {
    constexpr int d = decltype(direction)::value;
    const int t = firstStop<W, d>(occupied, square, g.raySets[square][d]);
    const PieceCode c = PieceCode(board[t] & -int(t != square));  // a select, not a branch
    front[d] = c != 0 ? t : square;
    const SideBits& b = byCode.ray[g.distance[square][t] == 1][codeSlot(c)][d];
    attackers[WHITE] |= b.of[WHITE];
    attackers[BLACK] |= b.of[BLACK];
  });
  board[from] = mover;

  // Lifting the first piece of a ray brings the next one into view (never a pawn's capture:
  // that needs the piece next to the square). The walk goes on from the lifted piece's
  // square, which is where it stops when nothing lies behind it.
  const auto uncover = [&](int d) {
    const int lifted = front[d];
    const int t = firstStopAlong<W>(occupied, lifted, d, g.raySets[square][d]);
    const PieceCode c = PieceCode(board[t] & -int(t != lifted));
    front[d] = c != 0 ? t : square;
    attackers[colourOf(c)] |= bits.ray[0][colourOf(c)][kindOf(c)][d];
  };

  ExchangeSteps<W> x(pos, square);
  const int first = x.capture(mover, mover);
  for (int side = 1 - colourOf(mover);; side ^= 1) {
    uint64_t& own = attackers[side];
    if (own != 0) {
      const int b = std::countr_zero(own);
      own &= own - 1;
      const int d = bits.direction[side][b];
      if (d >= 0) uncover(d);
      const PieceCode moving = makeCode(side, bits.kind[b]);
      x.step(moving, moving);
      continue;
    }
    const int king = x.kingTurn(side);
    if (king == x.NO_KING) break;
    if (king == x.ON_SQUARE) continue;
    const int d = g.lineDirection[square][king];
    PieceCode moving = 0;
    if (g.distance[square][front[d]] == 1) {
      moving = board[king];
      attackers[colourOf(moving)] &= ~bits.ray[1][colourOf(moving)][kindOf(moving)][d];
      uncover(d);
    }
    x.step(moving, moving);
  }
  return x.result(first);
}

// The same exchange on the 64-square board from the position's sets and the attack
// tables, when no archbishop or chancellor stands on it: the attackers of both sides are
// one set, and lifting a piece looks again along the diagonals or the lines, through the
// squares lifted so far. The attackers are taken in the order the walks give them, which
// decides what comes into view and when: a pawn on the lower file, any knight (nothing
// stands behind one), a bishop in diagonal order, a rook in line order, a queen lines
// backwards, then diagonals backwards.
template <int W>
int exchangeFromTables(int from, int square, const Position<W>& pos) {
  static_assert(Board<W>::N <= 64);
  const BoardGeometry<W>& g = geometry<W>;
  const uint64_t* const pieces = pos.pieces;
  const SliderSquares<W> white = sliderSquares(pos, WHITE), black = sliderSquares(pos, BLACK);
  const uint64_t diagonalMovers = white.diagonal | black.diagonal, lineMovers = white.line | black.line;
  uint64_t occupied = (pos.occupied[WHITE] | pos.occupied[BLACK]) & ~(uint64_t(1) << from);
  uint64_t attackers =
      ((g.pawnAttackers[WHITE][square] & pieces[pieceSetOf(WHITE, PAWN)]) |
       (g.pawnAttackers[BLACK][square] & pieces[pieceSetOf(BLACK, PAWN)]) |
       (knightLeaps<W>.targets[square] & (pieces[pieceSetOf(WHITE, KNIGHT)] | pieces[pieceSetOf(BLACK, KNIGHT)])) |
       (diagonalAttacks(square, occupied) & diagonalMovers) | (lineAttacks(square, occupied) & lineMovers)) &
      occupied;
  // Takes the piece on `at` off its square, and brings into view what stood behind it.
  const auto lift = [&](int at) {
    const uint64_t b = uint64_t(1) << at;
    attackers &= ~b;
    occupied &= ~b;
    if (g.lineDirection[square][at] < 4)
      attackers |= diagonalAttacks(square, occupied) & diagonalMovers & occupied;
    else
      attackers |= lineAttacks(square, occupied) & lineMovers & occupied;
  };
  // Of several sliders of a kind, the one whose direction comes first in `order` (a
  // direction's place in it, in four bits each).
  const auto firstByDirection = [&](uint64_t set, uint32_t order) {
    int best = std::countr_zero(set), bestPlace = 16;
    for (; set != 0; set &= set - 1) {
      const int at = std::countr_zero(set);
      const int place = int(order >> (4 * g.lineDirection[square][at])) & 15;
      if (place < bestPlace) best = at, bestPlace = place;
    }
    return best;
  };
  constexpr uint32_t BISHOP_ORDER = 0x3210, ROOK_ORDER = 0x32100000, QUEEN_ORDER = 0x01234567;

  const PieceCode mover = pos.board[from];
  ExchangeSteps<W> x(pos, square);
  const int first = x.capture(mover, mover);
  for (int side = 1 - colourOf(mover);; side ^= 1) {
    const uint64_t own = attackers & pos.occupied[side];
    if (own != 0) {
      // The least valuable kind with an attacker; `own` holds only pawns, knights,
      // bishops, rooks and queens, so the scan stops by the queen.
      const uint64_t* const mine = pieces + pieceSetOf(side, EMPTY);
      int kind = PAWN;
      uint64_t set;
      while ((set = own & mine[kind]) == 0) ++kind;
      int at;
      if ((set & (set - 1)) == 0 || kind <= KNIGHT)
        at = std::countr_zero(set);
      else
        at = firstByDirection(set, kind == BISHOP ? BISHOP_ORDER : kind == ROOK ? ROOK_ORDER : QUEEN_ORDER);
      if (kind == KNIGHT)
        attackers &= ~(uint64_t(1) << at);
      else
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
    if (occupied & (uint64_t(1) << king)) {
      moving = pos.board[king];
      lift(king);
    }
    x.step(moving, moving);
  }
  return x.result(first);
}

// Whether the move is a plain capture, the only kind the exchange values (others are 0).
template <int W>
bool isPlainCapture(Move move, [[maybe_unused]] const Position<W>& pos) {
  using B = Board<W>;
  const uint32_t flags = B::flags(move);
  if (!(flags & FLAG_CAPTURE) || (flags & (FLAG_EN_PASSANT | FLAG_CASTLE)) || B::promotion(move) != 0) return false;
  assert(pos.board[B::to(move)] != 0);  // a capture takes a piece
  return true;
}
}  // namespace

template <int W>
int staticExchangeByWalks(Move move, Position<W>& pos) {
  using B = Board<W>;
  return isPlainCapture(move, pos) ? exchangeByWalks<W>(B::from(move), B::to(move), pos) : 0;
}

template <int W>
int staticExchange(Move move, Position<W>& pos) {
  using B = Board<W>;
  if (!isPlainCapture(move, pos)) return 0;
  if constexpr (B::N <= 64) {
    const SquareBits<W>* const p = pos.pieces;
    if ((p[pieceSetOf(WHITE, ARCHBISHOP)] | p[pieceSetOf(WHITE, CHANCELLOR)] | p[pieceSetOf(BLACK, ARCHBISHOP)] |
         p[pieceSetOf(BLACK, CHANCELLOR)]) == 0)
      return exchangeFromTables<W>(B::from(move), B::to(move), pos);
  }
  return exchangeByWalks<W>(B::from(move), B::to(move), pos);
}

template int staticExchange<8>(Move, Position<8>&);
template int staticExchange<10>(Move, Position<10>&);
template int staticExchangeByWalks<8>(Move, Position<8>&);
template int staticExchangeByWalks<10>(Move, Position<10>&);

}  // namespace tessark
