// The engine's only check test. isAttacked(q, pos, side) is true when the side opposite
// to `side` attacks square q. The cheapest tests come first (the enemy king from its
// square, then pawns and leapers), then the rays from q itself: attacks are symmetric, so
// whatever stands on the first occupied square of each leap or ray decides. From the
// position's square sets, the pawns and leapers are two set tests and each ray a mask and
// a bit scan; a position whose sets are stale (between a board-only make and its unmake)
// reads the board instead: at most two pawn reads, the knight's leaps from its walk list,
// the rays from the geometry's ray squares.
#pragma once

#include <bit>
#include <cassert>
#include <cstdlib>
#include <optional>

#include "board/geometry.h"
#include "board/movetables.h"
#include "board/position.h"
#include "board/sliderattacks.h"

namespace tessark {

// Kinds that attack along each walk: leaps (knight, archbishop, chancellor), diagonals
// (bishop, archbishop, queen), lines (rook, chancellor, queen).
constexpr unsigned LEAP_ATTACKERS = 1u << KNIGHT | 1u << ARCHBISHOP | 1u << CHANCELLOR;
constexpr unsigned DIAGONAL_ATTACKERS = 1u << BISHOP | 1u << ARCHBISHOP | 1u << QUEEN;
constexpr unsigned LINE_ATTACKERS = 1u << ROOK | 1u << CHANCELLOR | 1u << QUEEN;

// The square of a pawn of `colour` that attacks q, the one on the lower file first, if any.
// White's pawns move towards row 0, so they attack q from the row after it; Black's from
// the row before it.
template <int W>
inline std::optional<int> pawnAttacker(const PieceCode* board, int q, int colour) {
  const int file = geometry<W>.squareCoords[q].file, row = geometry<W>.squareCoords[q].row;
  const PieceCode pawn = makeCode(colour, PAWN);
  if (colour == WHITE ? row + 1 < 8 : row >= 1) {
    const int behind = colour == WHITE ? q + W : q - W;  // on the pawns' row, q's file
    if (file >= 1 && board[behind - 1] == pawn) return behind - 1;
    if (file + 1 < W && board[behind + 1] == pawn) return behind + 1;
  }
  return std::nullopt;
}

// Directions (bits as lineBit) along which a slider of each code moves, counted only for
// the enemy of the side to move: the table is read at code ^ (side to move << 7), which
// puts every enemy code in the upper half. Own pieces (the lower half, empty excepted)
// carry OWN_PIECE instead, so that one read tells both.
constexpr unsigned OWN_PIECE = 0x100;
struct EnemySliderLines {
  uint16_t lines[256];
  constexpr EnemySliderLines() : lines() {
    for (int kind = 0; kind <= KING; ++kind) {
      const bool diagonal = (DIAGONAL_ATTACKERS >> kind) & 1u, line = (LINE_ATTACKERS >> kind) & 1u;
      lines[128 + kind] = uint16_t((diagonal ? 0x0F : 0) | (line ? 0xF0 : 0));
      if (kind != EMPTY) lines[kind] = OWN_PIECE;
    }
  }
};
inline constexpr EnemySliderLines ENEMY_SLIDER_LINES{};

// Whether a pawn or a piece that leaps as a knight of `enemy` attacks square q, from the
// position's sets of each code's pieces.
// The squares of `gone` are left out: where the sets are a move behind the board, the
// squares that move changed hold no enemy piece any more.
template <int W>
[[gnu::always_inline]] inline bool pawnOrLeaperAttacks(const Position<W>& pos, int q, int enemy,
                                                       SquareBits<W> gone = 0) {
  const SquareBits<W>* const pieces = pos.pieces;
  const SquareBits<W> leapers =
      pieces[pieceSetOf(enemy, KNIGHT)] | pieces[pieceSetOf(enemy, ARCHBISHOP)] | pieces[pieceSetOf(enemy, CHANCELLOR)];
  return (((knightLeaps<W>.targets[q] & leapers) |
           (geometry<W>.pawnAttackers[enemy][q] & pieces[pieceSetOf(enemy, PAWN)])) &
          ~gone) != 0;
}

// Whether the first piece on the ray from `square` in `direction` is a slider of the side
// opposite to `side` that moves along it. FromSets finds that piece from the occupied
// sets, with no walk; a caller whose sets do not describe the board (between a board-only
// make and its unmake) walks the board instead.
//
// rayAttacksThrough takes the occupied squares from the caller, for one whose position's
// sets are a move behind the board (between a board-only make and its unmake).
template <int W>
inline bool rayAttacksThrough(const Position<W>& pos, SquareBits<W> occupied, int square, int direction, int side) {
  // Read without a branch: the walk stops on `square` itself only when the ray holds no
  // piece, and then answers no.
  const int t = firstStopAlong<W>(occupied, square, direction, geometry<W>.raySets[square][direction]);
  const unsigned lines = ENEMY_SLIDER_LINES.lines[pos.board[t] ^ (side << 7)];
  return (lines >> direction) & unsigned(t != square) & 1u;
}

template <int W, bool FromSets = true>
inline bool rayAttacks(const Position<W>& pos, int square, int direction, int side) {
  if constexpr (FromSets) {
    return rayAttacksThrough(pos, pos.occupied[WHITE] | pos.occupied[BLACK], square, direction, side);
  } else {
    const unsigned attackers = direction < 4 ? DIAGONAL_ATTACKERS : LINE_ATTACKERS;
    const uint8_t* ray = geometry<W>.raySquares[square][direction];
    for (int i = 0, n = geometry<W>.rayLength[square][direction]; i < n; ++i) {
      const PieceCode c = pos.board[ray[i]];
      if (c != 0) return colourOf(c) != side && ((attackers >> kindOf(c)) & 1u);
    }
    return false;
  }
}

// The squares of `colour`'s pieces that move along diagonals and of those that move along
// lines, from the position's sets of each code's pieces.
template <int W>
struct SliderSquares {
  SquareBits<W> diagonal, line;
};
template <int W>
[[gnu::always_inline]] inline SliderSquares<W> sliderSquares(const Position<W>& pos, int colour) {
  const SquareBits<W>* const pieces = pos.pieces;
  const SquareBits<W> queens = pieces[pieceSetOf(colour, QUEEN)];
  return {pieces[pieceSetOf(colour, BISHOP)] | pieces[pieceSetOf(colour, ARCHBISHOP)] | queens,
          pieces[pieceSetOf(colour, ROOK)] | pieces[pieceSetOf(colour, CHANCELLOR)] | queens};
}

// On the 64-square board: whether a slider of `enemy` attacks q over the squares of
// `occupied`, the pieces on `gone` left out (see pawnOrLeaperAttacks), from two table
// reads (see sliderattacks.h) instead of a walk of each ray.
template <int W>
[[gnu::always_inline]] inline bool sliderAttacksFromSets(const Position<W>& pos, int q, int enemy,
                                                         SquareBits<W> occupied, SquareBits<W> gone = 0) {
  static_assert(Board<W>::N <= 64);
  const SliderSquares<W> sliders = sliderSquares(pos, enemy);
  return (((diagonalAttacks(q, occupied) & sliders.diagonal) | (lineAttacks(q, occupied) & sliders.line)) & ~gone) != 0;
}

// `rays` limits the diagonal and line walks to the directions of its bits (bit d for
// direction d, as lineBit), for a caller that knows no slider can come from the others.
// FromSets as for rayAttacks.
//
// isAttackedThrough reads the sets as they stood one move before the board, the move being
// no castling: `occupied` gives the occupied squares as the board stands, and `gone` the
// squares the move changed (see pawnOrLeaperAttacks).
template <int W>
[[gnu::always_inline]] inline bool isAttackedThrough(int q, const Position<W>& pos, int side, SquareBits<W> occupied,
                                                     SquareBits<W> gone, unsigned rays = 0xFF) {
  const int enemy = 1 - side;
  if (geometry<W>.kingAdjacent[q][pos.kingSquare[enemy]]) return true;
  if (pawnOrLeaperAttacks(pos, q, enemy, gone)) return true;
  // The tables give every ray at once; a slider on a ray that `rays` leaves out is one
  // the caller knows not to be there, so the answer is the same.
  if constexpr (Board<W>::N <= 64) return rays != 0 && sliderAttacksFromSets(pos, q, enemy, occupied, gone);
  for (unsigned m = rays; m != 0; m &= m - 1)
    if (rayAttacksThrough(pos, occupied, q, std::countr_zero(m), side)) return true;
  return false;
}

template <int W, bool FromSets = true>
[[gnu::always_inline]] inline bool isAttacked(int q, const Position<W>& pos, int side, unsigned rays = 0xFF) {
  if constexpr (FromSets) {
    return isAttackedThrough(q, pos, side, pos.occupied[WHITE] | pos.occupied[BLACK], SquareBits<W>(0), rays);
  } else {
    const BoardGeometry<W>& g = geometry<W>;
    const int enemy = 1 - side;
    if (g.kingAdjacent[q][pos.kingSquare[enemy]]) return true;
    const PieceCode* board = pos.board;
    if (pawnAttacker<W>(board, q, enemy)) return true;

    const auto attacks = [enemy](PieceCode c, unsigned kinds) {
      return colourOf(c) == enemy && ((kinds >> kindOf(c)) & 1u);
    };
    // Knight leaps: all eight slots are read and the answer taken once (the padding past
    // the square's leaps masked off): an empty square attacks nothing, and a branch per
    // square would predict badly.
    bool leaper = false;
    const int leaps = knightLeaps<W>.count[q];
    for (int i = 0; i < 8; ++i) leaper |= attacks(board[knightLeaps<W>.square[q][i]], LEAP_ATTACKERS) & (i < leaps);
    if (leaper) return true;
    // The first piece of each diagonal, then of each line, decides.
    for (unsigned m = rays; m != 0; m &= m - 1)
      if (rayAttacks<W, false>(pos, q, std::countr_zero(m), side)) return true;
    return false;
  }
}

// The bit of the line from `king` to `square` when the piece `code` standing there is an
// enemy slider that moves along it, else 0.
template <int W>
inline int sliderLineOf(int king, int square, PieceCode code, int side) {
  return geometry<W>.lineBit[king][square] & ENEMY_SLIDER_LINES.lines[code ^ (side << 7)];
}

// The value of Position::sliderLines, worked out from the board. Move generation works it
// out on its way; this is for makeMove in a position nobody generated moves for.
template <int W>
[[gnu::noinline]] int16_t sliderLines(const Position<W>& pos) {
  const int side = pos.sideToMove, king = pos.kingSquare[side];
  int lines = 0;
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int p = pos.pieceList[i];
    lines |= sliderLineOf<W>(king, p, pos.board[p], side);
  }
  return int16_t(lines);
}

// isAttacked(king, pos, side) for a position that `move` (of the other side) led to from
// one in which that square was not attacked. Whatever attacks it now must stand on a
// square the move changed, or look through one: the pieces that arrived may attack it,
// and a line through a square that was left may have opened onto it.
template <int W>
inline bool attackedAfterMove(const Position<W>& pos, int king, int side, Move move) {
  const BoardGeometry<W>& g = geometry<W>;
  const int enemy = 1 - side;
  if (g.kingAdjacent[king][pos.kingSquare[enemy]]) return true;
  // A pawn or a leaper that attacks the square now has arrived with the move; the sets tell
  // at once.
  if (pawnOrLeaperAttacks(pos, king, enemy)) return true;
  if constexpr (Board<W>::N <= 64)
    return sliderAttacksFromSets(pos, king, enemy, pos.occupied[WHITE] | pos.occupied[BLACK]);
  int changed[4];
  const int count = changedSquares<W>(move, changed);
  for (int i = 0; i < count; ++i) {
    const int direction = g.lineDirection[king][changed[i]];
    if (direction >= 0 && rayAttacks(pos, king, direction, side)) return true;
  }
  return false;
}

// Whether the side to move is in check, remembered in the position until it changes. After
// a move made from a position where the side to move was not in check, only the squares
// the move changed are looked at; otherwise, when the slider lines are known, only their
// rays can hold a checking slider.
template <int W>
inline bool sideToMoveInCheck(const Position<W>& pos) {
  if (pos.checkState == CHECK_UNKNOWN) {
    const int side = pos.sideToMove, king = pos.kingSquare[side];
    bool attacked;
    if (pos.checkMove != 0 && king >= 0) {
      attacked = attackedAfterMove(pos, king, side, pos.checkMove);
    } else {
      // SLIDER_LINES_UNKNOWN has every bit set, so it walks all eight rays.
      const unsigned rays = uint16_t(pos.sliderLines) & 0xFFu;
      attacked = isAttacked<W>(king, pos, side, rays);
    }
    assert(attacked == (isAttacked<W, false>(king, pos, side)));
    pos.checkState = int8_t(attacked);
  }
  return pos.checkState != 0;
}

}  // namespace tessark
