// Shared vocabulary of the engine: piece codes, the move word, score constants.
//
// Squares are numbered file + W * row, row 0 being the eighth rank; White's pawns
// move towards row 0. A PieceCode keeps the kind in its low seven bits and sets bit 7
// for a black piece. A Move packs from, to, promotion, flags and an ordering score
// into 32 bits; the field widths follow from the board width (see squareBitsFor).
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace tessark {

using Move = uint32_t;
using PieceCode = uint8_t;

enum PieceKind : int {
  EMPTY = 0,
  PAWN = 1,
  KNIGHT = 2,
  BISHOP = 3,
  ROOK = 4,
  ARCHBISHOP = 5,
  CHANCELLOR = 6,
  QUEEN = 7,
  KING = 8,
};

constexpr int WHITE = 0;
constexpr int BLACK = 1;
constexpr PieceCode BLACK_BIT = 0x80;

constexpr int MOVE_LIST_CAPACITY = 512;
constexpr int HISTORY_CAPACITY = 16384;

constexpr int SCORE_INFINITE = 32767;
constexpr int MATE_THRESHOLD = 31767;
constexpr int NO_SCORE = -32768;
constexpr int PLY_UNIT = 256;

// Each piece kind described once: its values and how it attacks. Every per-kind table of
// the engine is derived from this one.
struct PieceKindInfo {
  int value;           // centipawns: material, evaluation, search margins, promotion order
  int exchangeValue;   // pawn units: exchange evaluation, the king-proximity award
  int mobilityWeight;  // evaluation, per square a piece reaches
  int moveBound;       // the most moves one piece can have on either board, castling included
  bool leaps;          // attacks as a knight
  bool diagonals;      // slides along the diagonals
  bool lines;          // slides along ranks and files
  int narrowest;       // the narrowest board the kind plays on (8, or 10 for the wide board's own)
};
constexpr PieceKindInfo PIECE_KINDS[KING + 1] = {
    {0, 0, 0, 0, false, false, false, 8},         // empty
    {75, 1, 0, 18, false, false, false, 8},       // pawn: its own rules; 3 targets, 6 promotions each
    {325, 3, 2, 8, true, false, false, 8},        // knight
    {325, 3, 2, 32, false, true, false, 8},       // bishop
    {500, 5, 3, 32, false, false, true, 8},       // rook
    {800, 8, 2, 32, true, true, false, 10},       // archbishop
    {800, 8, 2, 32, true, false, true, 10},       // chancellor
    {975, 10, 1, 32, false, true, true, 8},       // queen
    {10000, 100, 0, 10, false, false, false, 8},  // king: steps to its neighbours, and castles
};

// A table by kind 0 .. 8 of one field of PIECE_KINDS.
template <class T>
struct ByKind {
  T of[KING + 1];
  constexpr const T& operator[](int kind) const { return of[kind]; }
};
template <class F>
constexpr auto byKind(F field) {
  ByKind<decltype(field(PIECE_KINDS[0]))> table{};
  for (int kind = 0; kind <= KING; ++kind) table.of[kind] = field(PIECE_KINDS[kind]);
  return table;
}
inline constexpr auto pieceValue = byKind([](const PieceKindInfo& k) { return k.value; });
inline constexpr auto exchangeValue = byKind([](const PieceKindInfo& k) { return k.exchangeValue; });
inline constexpr auto mobilityWeight = byKind([](const PieceKindInfo& k) { return k.mobilityWeight; });
inline constexpr auto moveBound = byKind([](const PieceKindInfo& k) { return k.moveBound; });

// The kinds that attack as a knight, along diagonals and along lines, one bit per kind.
constexpr unsigned kindsWith(bool PieceKindInfo::*property) {
  unsigned kinds = 0;
  for (int kind = 0; kind <= KING; ++kind)
    if (PIECE_KINDS[kind].*property) kinds |= 1u << kind;
  return kinds;
}
constexpr unsigned LEAP_ATTACKERS = kindsWith(&PieceKindInfo::leaps);
constexpr unsigned DIAGONAL_ATTACKERS = kindsWith(&PieceKindInfo::diagonals);
constexpr unsigned LINE_ATTACKERS = kindsWith(&PieceKindInfo::lines);
static_assert(LEAP_ATTACKERS == (1u << KNIGHT | 1u << ARCHBISHOP | 1u << CHANCELLOR));
static_assert(DIAGONAL_ATTACKERS == (1u << BISHOP | 1u << ARCHBISHOP | 1u << QUEEN));
static_assert(LINE_ATTACKERS == (1u << ROOK | 1u << CHANCELLOR | 1u << QUEEN));

// The kinds whose moves are their attacks (a leap, slides, or both): all but the pawn and the
// king, which have rules of their own.
constexpr unsigned ATTACK_MOVERS = LEAP_ATTACKERS | DIAGONAL_ATTACKERS | LINE_ATTACKERS;
static_assert(ATTACK_MOVERS == 0xFC);

// f(std::integral_constant<int, kind>) for each kind of `Kinds` (bit k for kind k), lowest
// first, so that each call knows its kind when compiled.
template <unsigned Kinds, class F>
constexpr void forEachKind(F&& f) {
  [&]<int... K>(std::integer_sequence<int, K...>) {
    ((((Kinds >> K) & 1u) != 0 ? f(std::integral_constant<int, K>{}) : void()), ...);
  }
  (std::make_integer_sequence<int, KING + 1>{});
}

// The kinds a pawn may promote to on a board of width W: those that move by their attacks
// and play on that board.
constexpr uint32_t promotionKindsFor(int width) {
  uint32_t kinds = 0;
  for (int kind = 0; kind <= KING; ++kind)
    if (((ATTACK_MOVERS >> kind) & 1u) && PIECE_KINDS[kind].narrowest <= width) kinds |= 1u << kind;
  return kinds;
}
static_assert(promotionKindsFor(10) == 0xFC && promotionKindsFor(8) == 0x9C);

// Letters by kind; kind 0 is the blank.
constexpr char PIECE_LETTERS[] = " PNBRACQK";

constexpr uint32_t FLAG_CAPTURE = 1;
constexpr uint32_t FLAG_EN_PASSANT = 2;
constexpr uint32_t FLAG_CASTLE = 4;
constexpr uint32_t FLAG_GOOD_CAPTURE = 8;

constexpr int kindOf(PieceCode c) { return c & 0x7F; }
constexpr int colourOf(PieceCode c) { return c >> 7; }
constexpr PieceCode makeCode(int colour, int kind) { return static_cast<PieceCode>((colour << 7) | kind); }

// Smallest k with 2^k >= squares: start at 1 and double until the board fits.
constexpr int squareBitsFor(int squares) {
  int value = 1, count = 0;
  while (value < squares) {
    value *= 2;
    ++count;
  }
  return count;
}

// Everything about a board width that is fixed at compile time.
template <int W>
struct Board {
  static_assert(W == 8 || W == 10, "the engine plays on 8- and 10-wide boards");
  static constexpr int N = 8 * W;
  static constexpr int squareBits = squareBitsFor(N);
  static constexpr int squareMask = (1 << squareBits) - 1;
  static constexpr int promotionShift = 2 * squareBits;
  static constexpr int flagShift = 2 * squareBits + 4;
  static constexpr int scoreShift = 2 * squareBits + 8;
  static constexpr Move moveMask = (Move(1) << scoreShift) - 1;
  static constexpr int maxScore = (1 << (32 - scoreShift)) - 1;
  static constexpr uint32_t promotionKinds = promotionKindsFor(W);

  static constexpr Move compose(int from, int to, int promotion = 0, uint32_t flags = 0) {
    return Move(from) | Move(to) << squareBits | Move(promotion) << promotionShift | flags << flagShift;
  }
  static constexpr int from(Move m) { return int(m & squareMask); }
  static constexpr int to(Move m) { return int((m >> squareBits) & squareMask); }
  static constexpr int promotion(Move m) { return int((m >> promotionShift) & 15); }
  static constexpr uint32_t flags(Move m) { return (m >> flagShift) & 15; }
  // The classes of moves, one word each. A special move promotes, takes en passant or
  // castles. A plain move is any other: one piece from `from` to `to`, taking what stands
  // there if anything. A quiet move is a plain move that takes nothing. (The good-capture
  // flag is move ordering's mark and decides no class.)
  static constexpr Move SPECIAL = Move(15) << promotionShift | Move(FLAG_EN_PASSANT | FLAG_CASTLE) << flagShift;
  static constexpr Move CAPTURE = Move(FLAG_CAPTURE) << flagShift;
  static constexpr bool isSpecial(Move m) { return (m & SPECIAL) != 0; }
  static constexpr bool isPlain(Move m) { return (m & SPECIAL) == 0; }
  static constexpr bool isQuiet(Move m) { return (m & (SPECIAL | CAPTURE)) == 0; }
};

}  // namespace tessark
