// Square coordinates and king adjacency, one table set per board width, built once
// at start-up and read-only afterwards. Hot code reads a square's file and row here
// instead of dividing by the width.
#pragma once

#include <cstdint>

#include "board/squarebits.h"
#include "board/types.h"

namespace tessark {

struct SquareCoord {
  int32_t file;
  int32_t row;
};

// Where a pawn of one colour on one square may go, worked out once from its coordinates.
// Captures are listed towards the a-file first, the order in which they are generated.
// A step that does not exist (a capture off the board edge, the double push off the start
// row, every step from the pawn's own last row) names the pawn's own square instead: the
// pawn stands there while its moves are generated, so the step is never taken, and the
// generator needs no count or flag to skip it.
struct PawnSteps {
  uint8_t captures[2];
  uint8_t push;
  uint8_t doublePush;  // tried only when the push square is empty
  uint8_t promotes;    // the push and the captures reach the last row
};

// A ray's squares as a set, and the bit of its farthest square, or of the square the ray
// starts from when it has none (a square on the board's edge, facing it).
template <int W>
struct RaySet {
  SquareBits<W> squares;
  SquareBits<W> last;
};

template <int W>
struct BoardGeometry {
  static constexpr int N = Board<W>::N;
  SquareCoord squareCoords[N];
  // 1 when both the file and the row distance are at most 1 (a square is adjacent to itself).
  uint8_t kingAdjacent[N][N];
  // The squares a king on a square attacks: the adjacent ones but the square itself.
  SquareBits<W> kingTargets[N];
  // The direction (0-3 diagonal, 4-7 orthogonal) from a to b when they share a line,
  // NO_LINE otherwise, SAME_SQUARE for a == b.
  int8_t lineDirection[N][N];
  // The same as one bit, 1 << direction, and 0 when a and b share no line or are equal.
  uint8_t lineBit[N][N];
  // The squares of each direction's ray from a square (see firstStopAlong).
  RaySet<W> raySets[N][8];
  PawnSteps pawnSteps[2][N];  // by colour, then square
  // By colour, the squares from which a pawn of that colour attacks a square.
  SquareBits<W> pawnAttackers[2][N];
};

constexpr int8_t NO_LINE = -1;
constexpr int8_t SAME_SQUARE = -2;
constexpr int LINE_DX[8] = {1, 1, -1, -1, 0, 0, -1, 1};
constexpr int LINE_DY[8] = {1, -1, 1, -1, 1, -1, 0, 0};
// The directions whose steps raise the square number: a ray in one of them meets its nearest
// square as its lowest bit, in the others as its highest.
constexpr bool RAY_ASCENDS[8] = {true, false, true, false, true, false, false, true};

template <int W>
inline BoardGeometry<W> geometry;

// The rook's squares of a castling move whose king lands on kingTo: from the corner on
// that side to the square next to the king, towards the middle.
struct CastlingRookSquares {
  int from, to;
};
template <int W>
inline CastlingRookSquares castlingRookSquares(int kingTo) {
  const int file = geometry<W>.squareCoords[kingTo].file, rowBase = kingTo - file;
  return file < W / 2 ? CastlingRookSquares{rowBase, kingTo + 1} : CastlingRookSquares{rowBase + W - 1, kingTo - 1};
}

// The square of the pawn an en-passant capture from `from` to `to` takes: beside `from`.
template <int W>
inline int enPassantVictimSquare(int from, int to) {
  return from - geometry<W>.squareCoords[from].file + geometry<W>.squareCoords[to].file;
}

template <int W>
void initBoardGeometry();

}  // namespace tessark
