#include "board/movegen.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/leafcount.h"
#include "board/movetables.h"

namespace tessark {

namespace {

// Room for the moves of any one piece (moveBound).
constexpr int MAX_PIECE_MOVES = 32;
// A pawn that neither promotes nor may take en passant: two captures, a push, a double push.
constexpr int PLAIN_PAWN_MOVES = 4;

// An en-passant capture takes a pawn with a pawn, which ordering counts as a good capture.
constexpr uint32_t EN_PASSANT_FLAGS = FLAG_CAPTURE | FLAG_EN_PASSANT | FLAG_GOOD_CAPTURE;

// Promotion kinds in generation order: queen, chancellor, archbishop, rook, knight, bishop.
constexpr int PROMOTION_ORDER[6] = {QUEEN, CHANCELLOR, ARCHBISHOP, ROOK, KNIGHT, BISHOP};

// Seen from side s, a code c ^ (s << 7) is 0x01 .. 0x7F for an own piece, above 0x80 for an
// enemy one and 0 or 0x80 for an empty square, so each test below is one comparison.
template <int s>
constexpr bool isOwn(PieceCode c) {
  return uint8_t((c ^ (s << 7)) - 1) < 0x7F;
}
template <int s>
constexpr bool isEnemy(PieceCode c) {
  return uint8_t(c ^ (s << 7)) > 0x80;
}
// Empty or enemy: where a leaper may go.
template <int s>
constexpr bool isTarget(PieceCode c) {
  return !isOwn<s>(c);
}

template <int W>
Move* addPromotions(Move* o, int from, int to, uint32_t flags) {
  for (int kind : PROMOTION_ORDER)
    if ((Board<W>::promotionKinds >> kind) & 1u) *o++ = Board<W>::compose(from, to, kind, flags);
  return o;
}

// Castling to target file kt: the squares between king and rook corner must be empty, and
// none of the squares the king crosses or lands on attacked. The first is one test of the
// occupied sets, made where the moves are added, before any call; mostly it fails.
template <int W>
struct CastlingFiles {
  int emptyLo, emptyHi, safeLo, safeHi;
  constexpr CastlingFiles(int kx, int kt) {
    if (kt < kx)
      emptyLo = 1, emptyHi = kx - 1, safeLo = kt, safeHi = kx - 1;
    else
      emptyLo = kx + 1, emptyHi = W - 2, safeLo = kx + 1, safeHi = kt;
  }
};

// The squares between side s's king on its start square and the rook corner on the side of
// target file kt.
template <int W, int s, int kt>
inline constexpr SquareBits<W> CASTLING_PATH = [] {
  using Bits = SquareBits<W>;
  const CastlingFiles<W> files(KING_START_FILE<W>, kt);
  const int rowBase = s == WHITE ? 7 * W : 0;
  return ((Bits(1) << (files.emptyHi + 1)) - (Bits(1) << files.emptyLo)) << rowBase;
}();

template <int W, int s, int kt>
inline bool castlingPathEmpty(const Position<W>& pos, int k) {
  assert(k == (s == WHITE ? 7 * W : 0) + KING_START_FILE<W>);
  (void)k;
  return ((pos.occupied[WHITE] | pos.occupied[BLACK]) & CASTLING_PATH<W, s, kt>) == 0;
}

// Appends the castling move once its path is known to be empty and none of the squares the
// king crosses or lands on is attacked.
template <int W, int s>
Move* addCastlingMove(const Position<W>& pos, Move* o, int k, int kt) {
  const int kx = geometry<W>.squareCoords[k].file;
  const int rowBase = k - kx;
  const CastlingFiles<W> files(kx, kt);
  const SquareBits<W> occupied = pos.occupied[WHITE] | pos.occupied[BLACK];
  for (int f = files.safeLo; f <= files.safeHi; ++f)
    if (isAttacked<W>(rowBase + f, pos, s, occupied)) return o;
  *o++ = Board<W>::compose(k, rowBase + kt, 0, FLAG_CASTLE);
  return o;
}

// Rights stand for a king on its start square; the test matters only once a king has been
// taken (possible from a set-up where the side not to move stands in check).
template <int W, int s>
inline Move* addCastlingMoves(Position<W>& pos, Move* o) {
  const int rights = pos.castlingRights[s];
  if (rights == 0) return o;
  const int k = pos.kingSquare[s];
  if (pos.board[k] != makeCode(s, KING) || sideToMoveInCheck(pos)) return o;
  // Rights that stand keep the king on its start square.
  if ((rights & 1) && castlingPathEmpty<W, s, W - 2>(pos, k)) o = addCastlingMove<W, s>(pos, o, k, W - 2);
  if ((rights & 2) && castlingPathEmpty<W, s, 2>(pos, k)) o = addCastlingMove<W, s>(pos, o, k, 2);
  return o;
}

// An en-passant target is an empty square; one that holds a piece (a set-up can say so) is
// no target at all, so a pawn takes en passant exactly where the target is.
template <int W>
inline int enPassantTarget(const Position<W>& pos) {
  return pos.epSquare != 0 && pos.board[pos.epSquare] == 0 ? pos.epSquare : -1;
}

// The moves of one pawn of side s on p, written from o on; returns the new end. ep is the
// en-passant target, an empty square, or -1 when there is none.
//
// A pawn that does not promote writes every candidate move and steps the end past it only
// when the move exists: whether a square is empty, enemy or own changes from node to node and
// predicts badly as a branch. One candidate past the pawn's moves may thus be written.
//
// With capturesOnly, only the moves that are not quiet are written: captures, en passant and
// promotions, in the order the full generation gives them.
template <int W, int s, bool capturesOnly>
inline Move* addPawnMoves(const Position<W>& pos, int ep, int p, Move* o) {
  using B = Board<W>;
  const PieceCode* board = pos.board;
  const PawnSteps& steps = geometry<W>.pawnSteps[s][p];
  if (!steps.promotes) {
    for (int k = 0; k < 2; ++k) {
      const int t = steps.captures[k];
      const bool enPassant = t == ep;
      *o = B::compose(p, t, 0, enPassant ? EN_PASSANT_FLAGS : FLAG_CAPTURE);
      o += enPassant | isEnemy<s>(board[t]);
    }
    if constexpr (capturesOnly) return o;
    const bool pushes = board[steps.push] == 0;
    *o = B::compose(p, steps.push);
    o += pushes;
    *o = B::compose(p, steps.doublePush);
    o += pushes & (board[steps.doublePush] == 0);
    return o;
  }
  // Every step of this pawn lands on its last row and promotes; it has no double push.
  for (int k = 0; k < 2; ++k) {
    const int t = steps.captures[k];
    if (t == ep)
      *o++ = B::compose(p, t, 0, EN_PASSANT_FLAGS);
    else if (isEnemy<s>(board[t]))
      o = addPromotions<W>(o, p, t, FLAG_CAPTURE);
  }
  if (board[steps.push] == 0) o = addPromotions<W>(o, p, steps.push, 0);
  return o;
}

// ---------------------------------------------------------------------------------------
// Generation in piece-list order.

// The moves of a knight or a king on p, in the order of its walk list. Every candidate is
// written, and the end steps past it only when the move exists.
template <int W, int s>
inline Move* addLeaperMoves(const Position<W>& pos, int p, int kind, Move* o) {
  for (const int t : walkLeaps<W>(kind, p)) {
    const PieceCode v = pos.board[t];
    *o = Board<W>::compose(p, t, 0, v != 0 ? FLAG_CAPTURE : 0);
    o += isTarget<s>(v);
  }
  return o;
}

// The other kinds follow the movement table's walk: empty squares go on along the group,
// an occupied one (captured when it is the enemy's) ends it.
template <int W, int s>
inline Move* addWalkMoves(const Position<W>& pos, int p, int kind, Move* o) {
  using B = Board<W>;
  for (const WalkGroup group : walkGroups<W>(kind, p)) {
    for (const int t : group) {
      const PieceCode v = pos.board[t];
      if (v == 0) {
        *o++ = B::compose(p, t);
      } else {
        if (isEnemy<s>(v)) *o++ = B::compose(p, t, 0, FLAG_CAPTURE);
        break;
      }
    }
  }
  return o;
}

template <int W, int s>
inline Move* addPieceMoves(const Position<W>& pos, int ep, int p, Move* o) {
  const int kind = kindOf(pos.board[p]);
  if (kind == PAWN) return addPawnMoves<W, s, false>(pos, ep, p, o);
  if (kind == KNIGHT || kind == KING) return addLeaperMoves<W, s>(pos, p, kind, o);
  if (kind <= KING) return addWalkMoves<W, s>(pos, p, kind, o);
  return o;
}

// Each piece writes straight into out while a whole piece's moves surely fit, and
// otherwise into scratch, from where only what fits is kept.
template <int W, int s>
int generateInListOrder(Position<W>& pos, Move* out) {
  const int ep = enPassantTarget(pos);
  pos.sliderLines = sliderLines(pos);
  // The squares of side s's pieces in list order, gathered without a branch per piece.
  int own[Position<W>::N];
  int owned = 0;
  for (int i = 0, n = pos.pieceCount; i < n; ++i) {
    const int p = pos.pieceList[i];
    own[owned] = p;
    owned += isOwn<s>(pos.board[p]);
  }
  Move* o = out;
  Move* const roomy = out + (MOVE_LIST_CAPACITY - MAX_PIECE_MOVES);
  Move* const outEnd = out + MOVE_LIST_CAPACITY;
  Move scratch[MAX_PIECE_MOVES];
  const auto keepWhatFits = [&](const Move* end) {
    const size_t n = std::min(size_t(end - scratch), size_t(outEnd - o));
    std::memcpy(o, scratch, sizeof(Move) * n);
    o += n;
  };
  for (int i = 0; i < owned; ++i) {
    if (o <= roomy) [[likely]]
      o = addPieceMoves<W, s>(pos, ep, own[i], o);
    else
      keepWhatFits(addPieceMoves<W, s>(pos, ep, own[i], scratch));
  }
  if (o <= roomy) [[likely]]
    o = addCastlingMoves<W, s>(pos, o);
  else
    keepWhatFits(addCastlingMoves<W, s>(pos, scratch));
  return int(o - out);
}

// ---------------------------------------------------------------------------------------
// Generation kind by kind.

// The moves of side s's piece on p to the squares of `targets` that no own piece stands on:
// the captures where enemy pieces stand, then (without capturesOnly) the quiet moves to the
// empty squares, each from the set it takes, so that no square's piece is read.
template <int W, int s, bool capturesOnly>
inline Move* addTargetMoves(const Position<W>& pos, int p, SquareBits<W> targets, Move* o) {
  if constexpr (capturesOnly) {
    forEachSquare<W>(targets & pos.occupied[1 - s], [&](int t) { *o++ = Board<W>::compose(p, t, 0, FLAG_CAPTURE); });
  } else {
    const Move from = Board<W>::compose(p, 0);
    forEachSquare<W>(targets & pos.occupied[1 - s], [&](int t) { *o++ = Board<W>::compose(p, t, 0, FLAG_CAPTURE); });
    forEachSquare<W>(targets & ~(pos.occupied[WHITE] | pos.occupied[BLACK]),
                     [&](int t) { *o++ = from | Move(t) << Board<W>::squareBits; });
  }
  return o;
}

// The squares of one file as a set.
template <int W>
constexpr SquareBits<W> fileBits(int file) {
  SquareBits<W> set = 0;
  for (int row = 0; row < 8; ++row) set |= SquareBits<W>(1) << (row * W + file);
  return set;
}

template <int W>
inline constexpr SquareBits<W> ALL_SQUARES = (SquareBits<W>(1) << (Board<W>::N - 1) << 1) - 1;

// The pawns of side s among `pawns` that are taken one by one: those that may promote, and
// those that may take en passant on ep (an empty square, or -1 for none), which stand where
// an enemy pawn on the target would capture.
template <int W, int s>
inline SquareBits<W> specialPawns(const Position<W>& pos, SquareBits<W> pawns, int ep) {
  SquareBits<W> special = pawns & rowBits<W>(s == WHITE ? 1 : 6);
  if (ep >= 0)
    for (const int q : geometry<W>.pawnSteps[1 - s][ep].captures)
      if (pos.board[q] == makeCode(s, PAWN)) special |= squareBit<W>(q);
  return special;
}

// The moves of side s's pawns of `pawns`, none of which promotes or may take en passant,
// worked out for all of them at once from the occupied sets: each kind of step is one shift
// of the set, masked by where it may land, and the squares are then read off. The moves
// come step by step (captures towards the a-file, the other captures, pushes, double
// pushes), each in order of target square: the same moves as the pawns give one by one.
// Returns the new end, and the squares of the pawns with a move in `movers`.
template <int W, int s, bool capturesOnly>
inline Move* addPawnMovesBySets(const Position<W>& pos, SquareBits<W> pawns, Move* o, SquareBits<W>& movers) {
  using Bits = SquareBits<W>;
  const Bits enemy = pos.occupied[1 - s];
  const Bits empty = ~(pos.occupied[WHITE] | pos.occupied[BLACK]) & ALL_SQUARES<W>;
  // White moves towards row 0 (a step lowers the square by W), Black towards row 7.
  const auto forward = [](Bits set, int by) { return s == WHITE ? set >> by : set << by; };
  const auto back = [](Bits set, int by) { return s == WHITE ? set << by : set >> by; };
  constexpr int towardsA = s == WHITE ? W + 1 : W - 1, awayFromA = s == WHITE ? W - 1 : W + 1;
  const Bits takesA = forward(pawns & ~fileBits<W>(0), towardsA) & enemy;
  const Bits takesB = forward(pawns & ~fileBits<W>(W - 1), awayFromA) & enemy;
  const Bits pushes = forward(pawns, W) & empty;
  const Bits doubles = forward(pushes & rowBits<W>(s == WHITE ? 5 : 2), W) & empty;
  movers = back(takesA, towardsA) | back(takesB, awayFromA) | back(pushes, W);
  // The moves to the squares of `targets`, each from `by` squares back.
  const auto add = [&o](Bits targets, int by, uint32_t flags) {
    forEachSquare<W>(targets, [&](int to) { *o++ = Board<W>::compose(s == WHITE ? to + by : to - by, to, 0, flags); });
  };
  add(takesA, towardsA, FLAG_CAPTURE);
  add(takesB, awayFromA, FLAG_CAPTURE);
  if constexpr (!capturesOnly) {
    add(pushes, W, 0);
    add(doubles, 2 * W, 0);
  }
  return o;
}

// The fast generator, for the search (with capturesOnly, its quiescence moves) and for
// perft's last ply (with noteFacts). Returns -1 when the moves might not all fit into
// MOVE_LIST_CAPACITY, by one rule: each piece adds the most moves it can have to a bound,
// and a list whose bound passes the room (less the one candidate past the end that a pawn
// may write) is thrown away. Once it has, each piece writes from the start of the list
// again, so that no write leaves the buffer.
template <int W, int s, bool capturesOnly, bool noteFacts>
int generateByKind(Position<W>& pos, Move* out, KindMoveFacts<W>& facts) {
  using Bits = SquareBits<W>;
  constexpr int ROOM = MOVE_LIST_CAPACITY - 1;
  static_assert(PLAIN_PAWN_MOVES * Board<W>::N <= ROOM);
  const Bits* const pieces = pos.pieces + pieceSetOf(s, EMPTY);
  pos.sliderLines = sliderLines(pos);
  const Bits occupied = pos.occupied[WHITE] | pos.occupied[BLACK];
  const int ep = enPassantTarget(pos);
  Move* o = out;
  int bound = 0;
  Bits movers = 0;  // piece-list slots, with noteFacts
  // Before a piece's moves: their bound, and the moves that follow them, noted.
  const auto makeRoom = [&](int kind) {
    bound += moveBound[kind];
    if (bound > ROOM) [[unlikely]]
      o = out;
  };
  const auto noteMover = [&](int p, const Move* start) {
    if constexpr (noteFacts) movers |= o != start ? squareBit<W>(pos.pieceIndex[p]) : Bits(0);
  };

  const Bits pawns = pieces[PAWN];
  const Bits special = specialPawns<W, s>(pos, pawns, ep);
  {
    // All of them fit whatever their number (see the static_assert).
    const Bits plain = pawns & ~special;
    bound += PLAIN_PAWN_MOVES * squareCount<W>(plain);
    Bits moved;
    o = addPawnMovesBySets<W, s, capturesOnly>(pos, plain, o, moved);
    if constexpr (noteFacts) forEachSquare<W>(moved, [&](int p) { movers |= squareBit<W>(pos.pieceIndex[p]); });
  }
  const auto addKind = [&](auto kindConstant) {
    constexpr int kind = decltype(kindConstant)::value;
    forEachSquare<W>(pieces[kind], [&](int p) {
      makeRoom(kind);
      const Move* const start = o;
      o = addTargetMoves<W, s, capturesOnly>(pos, p, attacksFrom<W>(kind, p, occupied), o);
      noteMover(p, start);
    });
  };
  forEachKind<ATTACK_MOVERS>(addKind);
  facts.plainCount = int(o - out);
  forEachSquare<W>(special, [&](int p) {
    makeRoom(PAWN);
    const Move* const start = o;
    o = addPawnMoves<W, s, capturesOnly>(pos, ep, p, o);
    noteMover(p, start);
  });
  addKind(std::integral_constant<int, KING>{});
  if (bound > ROOM) return -1;
  const Move* const castling = o;
  o = addCastlingMoves<W, s>(pos, o);
  facts.moverSlots = movers;
  facts.castlingCount = int(o - castling);
  facts.mayBeSpecial = special != 0;
  return int(o - out);
}

template <int W, bool capturesOnly>
int generateByKindOrFallBack(Position<W>& pos, Move* out) {
  KindMoveFacts<W> facts;
  const int count = pos.sideToMove == WHITE ? generateByKind<W, WHITE, capturesOnly, false>(pos, out, facts)
                                            : generateByKind<W, BLACK, capturesOnly, false>(pos, out, facts);
  if (count >= 0) return count;
  // Rare: a position with so many pieces that the full list might be cut off.
  return capturesOnly ? generateTacticalMoves(pos, out) : generateMoves(pos, out);
}

}  // namespace

template <int W, int s>
int generateMovesAs(Position<W>& pos, Move* out) {
  return generateInListOrder<W, s>(pos, out);
}

template <int W>
int generateMoves(Position<W>& pos, Move* out) {
  return pos.sideToMove == WHITE ? generateMovesAs<W, WHITE>(pos, out) : generateMovesAs<W, BLACK>(pos, out);
}

template <int W>
int generateTacticalMoves(Position<W>& pos, Move* out) {
  const int all = generateMoves(pos, out);
  int kept = 0;
  for (int i = 0; i < all; ++i)
    if (!Board<W>::isQuiet(out[i])) out[kept++] = out[i];
  return kept;
}

template <int W>
int generateMovesByKind(Position<W>& pos, Move* out) {
  return generateByKindOrFallBack<W, false>(pos, out);
}

template <int W>
int generateTacticalMovesByKind(Position<W>& pos, Move* out) {
  return generateByKindOrFallBack<W, true>(pos, out);
}

template <int W, int s>
int generateMovesByKindAs(Position<W>& pos, Move* out, KindMoveFacts<W>& facts) {
  return generateByKind<W, s, false, true>(pos, out, facts);
}

#define TESSARK_INSTANTIATE(W)                                                          \
  template int generateMovesAs<W, WHITE>(Position<W>&, Move*);                          \
  template int generateMovesAs<W, BLACK>(Position<W>&, Move*);                          \
  template int generateMovesByKindAs<W, WHITE>(Position<W>&, Move*, KindMoveFacts<W>&); \
  template int generateMovesByKindAs<W, BLACK>(Position<W>&, Move*, KindMoveFacts<W>&); \
  template int generateMoves<W>(Position<W>&, Move*);                                   \
  template int generateTacticalMoves<W>(Position<W>&, Move*);                           \
  template int generateMovesByKind<W>(Position<W>&, Move*);                             \
  template int generateTacticalMovesByKind<W>(Position<W>&, Move*);
TESSARK_INSTANTIATE(8)
TESSARK_INSTANTIATE(10)
#undef TESSARK_INSTANTIATE

}  // namespace tessark
