#include "board/movegen.h"

#include <algorithm>
#include <cstring>

#include "board/attack.h"
#include "board/geometry.h"
#include "board/movetables.h"

namespace tessark {

namespace {

// More than any single piece can have: a pawn has at most 18 moves (two capture
// directions and a push, six promotion kinds each), a chancellor or queen on the
// 10-wide board at most 30.
constexpr int MAX_PIECE_MOVES = 64;

// Promotion kinds in generation order: queen, chancellor, archbishop, rook, knight, bishop.
constexpr int PROMOTION_ORDER[6] = {QUEEN, CHANCELLOR, ARCHBISHOP, ROOK, KNIGHT, BISHOP};

template <int W>
Move* addPromotions(Move* o, uint32_t kinds, int from, int to, uint32_t flags) {
  for (int kind : PROMOTION_ORDER)
    if ((kinds >> kind) & 1u) *o++ = Board<W>::compose(from, to, kind, flags);
  return o;
}

// Appends castling to target file kt when the squares between king and rook corner are
// empty and none of the squares the king crosses or lands on is attacked.
template <int W>
Move* addCastlingMove(const Position<W>& pos, Move* o, int k, int kt) {
  const int s = pos.sideToMove;
  const int kx = geometry<W>.squareCoords[k].file;
  const int rowBase = k - kx;
  int emptyLo, emptyHi, safeLo, safeHi;
  if (kt < kx) {
    emptyLo = 1, emptyHi = kx - 1, safeLo = kt, safeHi = kx - 1;
  } else {
    emptyLo = kx + 1, emptyHi = W - 2, safeLo = kx + 1, safeHi = kt;
  }
  for (int f = emptyLo; f <= emptyHi; ++f)
    if (pos.board[rowBase + f] != 0) return o;
  for (int f = safeLo; f <= safeHi; ++f)
    if (isAttacked<W>(rowBase + f, pos, s)) return o;
  *o++ = Board<W>::compose(k, rowBase + kt, 0, FLAG_CASTLE);
  return o;
}

}  // namespace

template <int W>
int generateMoves(const Engine<W>& engine, Move* out) {
  using B = Board<W>;
  const Position<W>& pos = engine.position;
  const PieceCode* board = pos.board;
  const int s = pos.sideToMove;
  const int step = s == WHITE ? -W : W;
  const int rowOffset = s == WHITE ? -1 : 1;
  const int startRow = s == WHITE ? 6 : 1;
  const int prePromotionRow = s == WHITE ? 1 : 6;
  const int epSquare = pos.epSquare;
  const uint32_t kinds = engine.promotionKinds;

  int count = 0;
  Move scratch[MAX_PIECE_MOVES];
  // Each piece writes straight into out while a whole piece's moves surely fit, and into
  // scratch near the end of the buffer, from where only what fits is kept.
  const auto target = [&]() { return count + MAX_PIECE_MOVES <= MOVE_LIST_CAPACITY ? out + count : scratch; };
  const auto commit = [&](Move* start, Move* end) {
    int n = int(end - start);
    if (start == scratch) {
      n = std::min(n, MOVE_LIST_CAPACITY - count);
      std::memcpy(out + count, scratch, sizeof(Move) * size_t(n));
    }
    count += n;
  };

  for (int i = 0; i < pos.pieceCount; ++i) {
    const int p = pos.pieceList[i];
    const PieceCode c = board[p];
    if (colourOf(c) != s) continue;
    const int kind = kindOf(c);
    Move* const start = target();
    Move* o = start;
    if (kind == PAWN) {
      const int x = geometry<W>.squareCoords[p].file, y = geometry<W>.squareCoords[p].row;
      const int forwardRow = y + rowOffset;
      // A pawn on its own last row (possible only from a set-up) has nowhere to go.
      if (forwardRow >= 0 && forwardRow <= 7) {
        for (int dx = -1; dx <= 1; dx += 2) {
          if (x + dx < 0 || x + dx > W - 1) continue;
          const int t = forwardRow * W + x + dx;
          const PieceCode victim = board[t];
          if (epSquare != 0 && t == epSquare && victim == 0) {
            *o++ = B::compose(p, t, 0, FLAG_CAPTURE | FLAG_EN_PASSANT | FLAG_GOOD_CAPTURE);
          } else if (victim != 0 && colourOf(victim) != s) {
            if (y == prePromotionRow)
              o = addPromotions<W>(o, kinds, p, t, FLAG_CAPTURE);
            else
              *o++ = B::compose(p, t, 0, FLAG_CAPTURE);
          }
        }
        const int t = p + step;
        if (board[t] == 0) {
          if (y == prePromotionRow)
            o = addPromotions<W>(o, kinds, p, t, 0);
          else
            *o++ = B::compose(p, t);
          if (y == startRow && board[p + 2 * step] == 0) *o++ = B::compose(p, p + 2 * step);
        }
      }
    } else if (kind >= KNIGHT && kind <= KING) {
      // The movement table's walk: empty squares go on along the group, an occupied one
      // (captured when it is the enemy's) ends it.
      const uint8_t* w = walkLists<W>[kind].data[p];
      for (int n = *w++; n != 0; n = *w++) {
        const uint8_t* const end = w + n;
        for (; w != end; ++w) {
          const int t = *w;
          const PieceCode v = board[t];
          if (v == 0) {
            *o++ = B::compose(p, t);
          } else {
            if (colourOf(v) != s) *o++ = B::compose(p, t, 0, FLAG_CAPTURE);
            break;
          }
        }
        w = end;
      }
    }
    commit(start, o);
  }

  // Rights stand for a king on its start square; the test matters only once a king has
  // been taken (possible from a set-up where the side not to move stands in check).
  const int rights = pos.castlingRights[s];
  if (rights != 0 && board[pos.kingSquare[s]] == makeCode(s, KING) && !sideToMoveInCheck(pos)) {
    Move* const start = target();
    Move* o = start;
    if (rights & 1) o = addCastlingMove<W>(pos, o, pos.kingSquare[s], W - 2);
    if (rights & 2) o = addCastlingMove<W>(pos, o, pos.kingSquare[s], 2);
    commit(start, o);
  }
  return count;
}

template int generateMoves<8>(const Engine<8>&, Move*);
template int generateMoves<10>(const Engine<10>&, Move*);

}  // namespace tessark
