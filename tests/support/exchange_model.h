// The static exchange evaluation written out as plainly as possible, the reference the
// engine's exchange evaluation is compared with.
//
// It works on a copy of the board, with coordinates instead of the engine's tables. At every
// step the side to capture takes with its least valuable attacker:
//  - a pawn, the one on the lower file first;
//  - a knight, the first in leap order;
//  - a bishop, the first in diagonal order, then a rook, the first in line order;
//  - an archbishop, a chancellor, a queen: the last one met in the order leaps, diagonals,
//    lines;
//  - its king, when the other king is not next to the square (a taken king is gone).
// The board square the king is said to stand on is used as it is: after a king was taken
// in a game, or when the set-up had none, it may hold anything. Each capture lifts the
// piece onto the square, so a piece behind it comes into view. A side takes only when that
// pays: exchange = value taken - the best the other side gets back, at least 0.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "board/position.h"
#include "board/types.h"

namespace tessark::test {

template <int W>
struct ModelBoard {
  PieceCode at[8 * W];
  int king[2];  // the kingSquare of each colour, -1 once the king is taken
};

constexpr int KNIGHT_LEAPS[8][2] = {{-1, 2}, {-1, -2}, {-2, 1}, {-2, -1}, {1, 2}, {1, -2}, {2, 1}, {2, -1}};
// Diagonals, then lines; a step of +1 in y is a step towards the first rank (row + 1).
constexpr int RAY_STEPS[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};

template <int W>
bool onBoard(int file, int row) {
  return file >= 0 && file < W && row >= 0 && row < 8;
}

template <int W>
int modelAttacker(const ModelBoard<W>& b, int square, int side) {
  const int file = square % W, row = square / W;
  const auto own = [&](int s, int kind) { return b.at[s] == makeCode(side, kind); };

  const int pawnRow = side == WHITE ? row + 1 : row - 1;
  for (const int dx : {-1, 1})
    if (onBoard<W>(file + dx, pawnRow) && own(file + dx + W * pawnRow, PAWN)) return file + dx + W * pawnRow;

  int last[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (const auto& leap : KNIGHT_LEAPS) {
    const int x = file + leap[0], y = row + leap[1];
    if (!onBoard<W>(x, y)) continue;
    const int t = x + W * y;
    if (own(t, KNIGHT)) return t;
    if (own(t, ARCHBISHOP)) last[ARCHBISHOP] = t;
    if (own(t, CHANCELLOR)) last[CHANCELLOR] = t;
  }
  for (int d = 0; d < 8; ++d) {
    const bool diagonal = d < 4;
    for (int x = file + RAY_STEPS[d][0], y = row + RAY_STEPS[d][1]; onBoard<W>(x, y);
         x += RAY_STEPS[d][0], y += RAY_STEPS[d][1]) {
      const int t = x + W * y;
      if (b.at[t] == 0) continue;
      if (own(t, diagonal ? BISHOP : ROOK)) return t;
      for (const int kind : {int(diagonal ? ARCHBISHOP : CHANCELLOR), int(QUEEN)})
        if (own(t, kind)) last[kind] = t;
      break;
    }
  }
  for (const int kind : {ARCHBISHOP, CHANCELLOR, QUEEN})
    if (last[kind] >= 0) return last[kind];

  const auto near = [&](int s) { return s != -1 && std::abs(s % W - file) <= 1 && std::abs(s / W - row) <= 1; };
  if (near(b.king[side]) && !near(b.king[1 - side])) return b.king[side];
  return -1;
}

// Moves the piece on `from` onto `to`, as the exchange does, and returns what stood there.
template <int W>
PieceCode modelLift(ModelBoard<W>& b, int from, int to) {
  const PieceCode taken = b.at[to], moving = b.at[from];
  b.at[to] = moving;
  b.at[from] = 0;
  if (kindOf(taken) == KING) b.king[colourOf(taken)] = -1;
  if (kindOf(moving) == KING) b.king[colourOf(moving)] = to;
  return taken;
}

// What `side` wins by capturing on `square` and going on, 0 when it should not start.
template <int W>
int modelGain(ModelBoard<W> b, int square, int side) {
  const int attacker = modelAttacker(b, square, side);
  if (attacker < 0) return 0;
  const int taken = exchangeValue[kindOf(modelLift(b, attacker, square))];
  return std::max(0, taken - modelGain(b, square, 1 - side));
}

template <int W>
int modelExchange(const Position<W>& pos, Move move) {
  using B = Board<W>;
  if (!(B::flags(move) & FLAG_CAPTURE) || (B::flags(move) & (FLAG_EN_PASSANT | FLAG_CASTLE)) || B::promotion(move) != 0)
    return 0;
  ModelBoard<W> b;
  std::copy(pos.board, pos.board + B::N, b.at);
  b.king[0] = pos.kingSquare[0];
  b.king[1] = pos.kingSquare[1];
  const int from = B::from(move), to = B::to(move), mover = colourOf(pos.board[from]);
  const int taken = exchangeValue[kindOf(modelLift(b, from, to))];
  return taken - modelGain(b, to, 1 - mover);
}

}  // namespace tessark::test
