// Shared vocabulary of the engine: piece codes, the move word, score constants.
//
// Squares are numbered file + W * row, row 0 being the eighth rank; White's pawns
// move towards row 0. A PieceCode keeps the kind in its low seven bits and sets bit 7
// for a black piece. A Move packs from, to, promotion, flags and an ordering score
// into 32 bits; the field widths follow from the board width (see squareBitsFor).
#pragma once

#include <cstdint>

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

// Centipawns, by kind 0 .. 8.
constexpr int pieceValue[9] = {0, 75, 325, 325, 500, 800, 800, 975, 10000};
// Pawn units, by kind 0 .. 8.
constexpr int exchangeValue[9] = {0, 1, 3, 3, 5, 8, 8, 10, 100};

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
  static constexpr uint32_t promotionKinds = W == 10 ? 0xFC : 0x9C;

  static constexpr Move compose(int from, int to, int promotion = 0, uint32_t flags = 0) {
    return Move(from) | Move(to) << squareBits | Move(promotion) << promotionShift | flags << flagShift;
  }
  static constexpr int from(Move m) { return int(m & squareMask); }
  static constexpr int to(Move m) { return int((m >> squareBits) & squareMask); }
  static constexpr int promotion(Move m) { return int((m >> promotionShift) & 15); }
  static constexpr uint32_t flags(Move m) { return (m >> flagShift) & 15; }
  // Quiet: no promotion and no flag.
  static constexpr bool isQuiet(Move m) { return ((m >> promotionShift) & 0xFF) == 0; }
};

}  // namespace tessark
