#include "eval/exchange.h"

#include <initializer_list>
#include <optional>

#include "board/attack.h"
#include "board/geometry.h"
#include "board/movetables.h"

namespace tessark {

namespace {

template <int W>
PieceCode liftCapture(Position<W>& pos, int from, int to) {
  const PieceCode replaced = pos.board[to];
  const PieceCode moving = pos.board[from];
  pos.board[to] = moving;
  pos.board[from] = 0;
  if (kindOf(replaced) == KING) pos.kingSquare[colourOf(replaced)] = -1;
  if (kindOf(moving) == KING) pos.kingSquare[colourOf(moving)] = to;
  return replaced;
}

template <int W>
void dropCapture(Position<W>& pos, int from, int to, PieceCode replaced) {
  const PieceCode moving = pos.board[to];
  pos.board[from] = moving;
  pos.board[to] = replaced;
  if (kindOf(replaced) == KING) pos.kingSquare[colourOf(replaced)] = to;
  if (kindOf(moving) == KING) pos.kingSquare[colourOf(moving)] = from;
}

}  // namespace

template <int W>
int leastValuableAttacker(const Position<W>& pos, int square, int side) {
  const BoardGeometry<W>& g = geometry<W>;
  const PieceCode* board = pos.board;
  if (const std::optional<int> pawn = pawnAttacker<W>(board, square, side)) return *pawn;

  int remembered[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (const int t : walkLeaps<W>(KNIGHT, square)) {
    const PieceCode c = board[t];
    if (c == 0 || colourOf(c) != side) continue;
    if (kindOf(c) == KNIGHT) return t;
    if (kindOf(c) == ARCHBISHOP || kindOf(c) == CHANCELLOR) remembered[kindOf(c)] = t;
  }
  // Diagonals, then lines: the first occupied square of each ray.
  for (int walk = 0; walk < 2; ++walk) {
    const int direct = walk == 0 ? BISHOP : ROOK;
    const int compound = walk == 0 ? ARCHBISHOP : CHANCELLOR;
    for (const WalkGroup group : walkGroups<W>(direct, square)) {
      for (const int t : group) {
        const PieceCode c = board[t];
        if (c == 0) continue;
        if (colourOf(c) == side) {
          if (kindOf(c) == direct) return t;
          if (kindOf(c) == compound || kindOf(c) == QUEEN) remembered[kindOf(c)] = t;
        }
        break;
      }
    }
  }
  for (int kind : {ARCHBISHOP, CHANCELLOR, QUEEN})
    if (remembered[kind] >= 0) return remembered[kind];

  const int king = pos.kingSquare[side], other = pos.kingSquare[1 - side];
  if (king != -1 && g.kingAdjacent[square][king] && !(other != -1 && g.kingAdjacent[square][other])) return king;
  return -1;
}

template <int W>
int exchangeGain(Position<W>& pos, int square, int side) {
  const int attacker = leastValuableAttacker(pos, square, side);
  if (attacker < 0) return 0;
  const int value = exchangeValue[kindOf(pos.board[square])];
  const PieceCode replaced = liftCapture(pos, attacker, square);
  const int gain = exchangeGain(pos, square, 1 - side);
  dropCapture(pos, attacker, square, replaced);
  return value - gain > 0 ? value - gain : 0;
}

template <int W>
int staticExchange(Move move, Position<W>& pos) {
  using B = Board<W>;
  const uint32_t flags = B::flags(move);
  if (!(flags & FLAG_CAPTURE) || (flags & (FLAG_EN_PASSANT | FLAG_CASTLE)) || B::promotion(move) != 0) return 0;
  const int from = B::from(move), to = B::to(move);
  const int value = exchangeValue[kindOf(pos.board[to])];
  const int mover = colourOf(pos.board[from]);
  const PieceCode replaced = liftCapture(pos, from, to);
  const int gain = exchangeGain(pos, to, 1 - mover);
  dropCapture(pos, from, to, replaced);
  return value - gain;
}

#define TESSARK_INSTANTIATE(W)                          \
  template int staticExchange<W>(Move, Position<W>&);   \
  template int exchangeGain<W>(Position<W>&, int, int); \
  template int leastValuableAttacker<W>(const Position<W>&, int, int);
TESSARK_INSTANTIATE(8)
TESSARK_INSTANTIATE(10)
#undef TESSARK_INSTANTIATE

}  // namespace tessark
