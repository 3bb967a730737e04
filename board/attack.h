// The engine's only check test. isAttacked(q, pos, side) is true when the side opposite
// to `side` attacks square q. The cheapest tests come first (the enemy king from its
// square, at most two pawn reads), then three table walks from q itself: attacks are
// symmetric, so whatever stands on the first occupied square of each leap or ray decides.
#pragma once

#include "board/geometry.h"
#include "board/movetables.h"
#include "board/position.h"

namespace tessark {

// Kinds that attack along each walk: leaps (knight, archbishop, chancellor), diagonals
// (bishop, archbishop, queen), lines (rook, chancellor, queen).
constexpr unsigned LEAP_ATTACKERS = 1u << KNIGHT | 1u << ARCHBISHOP | 1u << CHANCELLOR;
constexpr unsigned DIAGONAL_ATTACKERS = 1u << BISHOP | 1u << ARCHBISHOP | 1u << QUEEN;
constexpr unsigned LINE_ATTACKERS = 1u << ROOK | 1u << CHANCELLOR | 1u << QUEEN;

template <int W>
inline bool isAttacked(int q, const Position<W>& pos, int side) {
  const BoardGeometry<W>& g = geometry<W>;
  const int enemy = 1 - side;
  if (g.kingAdjacent[q][pos.kingSquare[enemy]]) return true;

  const int x = g.squareCoords[q].file, y = g.squareCoords[q].row;
  const PieceCode* board = pos.board;
  if (enemy == BLACK) {
    if (y >= 1) {
      if (x >= 1 && board[q - W - 1] == 0x81) return true;
      if (x + 1 <= W - 1 && board[q - W + 1] == 0x81) return true;
    }
  } else if (y + 1 <= 7) {
    if (x >= 1 && board[q + W - 1] == 0x01) return true;
    if (x + 1 <= W - 1 && board[q + W + 1] == 0x01) return true;
  }

  const auto attacks = [enemy](PieceCode c, unsigned kinds) {
    return colourOf(c) == enemy && ((kinds >> kindOf(c)) & 1u);
  };
  const MoveLink* leaps = moveTables<W>[KNIGHT].entry[q];
  for (int t = leaps[q].next; t >= 0; t = leaps[t].next)
    if (board[t] != 0 && attacks(board[t], LEAP_ATTACKERS)) return true;

  const MoveLink* diagonals = moveTables<W>[BISHOP].entry[q];
  for (int t = diagonals[q].next; t >= 0;) {
    const PieceCode c = board[t];
    if (c == 0) {
      t = diagonals[t].next;
    } else {
      if (attacks(c, DIAGONAL_ATTACKERS)) return true;
      t = diagonals[t].skip;
    }
  }
  const MoveLink* lines = moveTables<W>[ROOK].entry[q];
  for (int t = lines[q].next; t >= 0;) {
    const PieceCode c = board[t];
    if (c == 0) {
      t = lines[t].next;
    } else {
      if (attacks(c, LINE_ATTACKERS)) return true;
      t = lines[t].skip;
    }
  }
  return false;
}

}  // namespace tessark
