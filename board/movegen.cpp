#include "board/movegen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "board/attack.h"
#include "board/geometry.h"
#include "board/movetables.h"
#include "board/sliderattacks.h"

namespace tessark {

namespace {

// More than any single piece can have: a pawn has at most 18 moves (two capture
// directions and a push, six promotion kinds each), a chancellor or queen on the
// 10-wide board at most 30.
constexpr int MAX_PIECE_MOVES = 64;

// Upper bounds on the moves of one piece by kind, for the test whether a full list might be
// cut off at MOVE_LIST_CAPACITY: a pawn at most 18 (see above), a knight 8, a king 8 and the
// two castling moves, any other kind at most 30 on either width.
constexpr int MOVE_BOUND[KING + 1] = {0, 18, 8, 32, 32, 32, 32, 32, 10};

// An en-passant capture takes a pawn with a pawn, which ordering counts as a good capture.
constexpr uint32_t EN_PASSANT_FLAGS = FLAG_CAPTURE | FLAG_EN_PASSANT | FLAG_GOOD_CAPTURE;

// Promotion kinds in generation order: queen, chancellor, archbishop, rook, knight, bishop.
constexpr int PROMOTION_ORDER[6] = {QUEEN, CHANCELLOR, ARCHBISHOP, ROOK, KNIGHT, BISHOP};

// Seen from side s, a code c ^ (s << 7) is 0x01 .. 0x7F for an own piece, above 0x80 for an
// enemy one and 0 or 0x80 for an empty square, so each test below is one comparison.
template <int s>
constexpr bool isEnemy(PieceCode c) {
  return uint8_t(c ^ (s << 7)) > 0x80;
}
// Empty or enemy: where a leaper may go.
template <int s>
constexpr bool isTarget(PieceCode c) {
  return uint8_t((c ^ (s << 7)) - 1) >= 0x7F;
}

template <int W>
Move* addPromotions(Move* o, uint32_t kinds, int from, int to, uint32_t flags) {
  for (int kind : PROMOTION_ORDER)
    if ((kinds >> kind) & 1u) *o++ = Board<W>::compose(from, to, kind, flags);
  return o;
}

// The directions (bits as lineBit) that lead from side s's back row onto the board, away
// from that row: White's back row is row 7, Black's row 0.
template <int s>
constexpr unsigned forwardRays() {
  unsigned rays = 0;
  for (int d = 0; d < 8; ++d)
    if (LINE_DY[d] == (s == WHITE ? -1 : 1)) rays |= 1u << d;
  return rays;
}

// Castling to target file kt: the squares between king and rook corner must be empty, and
// none of the squares the king crosses or lands on attacked. The first is one test of the
// occupied sets, made where the moves are added, before any call; mostly it fails.
template <int W>
struct CastlingFiles {
  int emptyLo, emptyHi, safeLo, safeHi;
  CastlingFiles(int kx, int kt) {
    if (kt < kx)
      emptyLo = 1, emptyHi = kx - 1, safeLo = kt, safeHi = kx - 1;
    else
      emptyLo = kx + 1, emptyHi = W - 2, safeLo = kx + 1, safeHi = kt;
  }
};

template <int W>
inline bool castlingPathEmpty(const Position<W>& pos, int k, int kt) {
  using Bits = SquareBits<W>;
  const int kx = geometry<W>.squareCoords[k].file;
  const CastlingFiles<W> files(kx, kt);
  const Bits between = ((Bits(1) << (files.emptyHi + 1)) - (Bits(1) << files.emptyLo)) << (k - kx);
  return ((pos.occupied[WHITE] | pos.occupied[BLACK]) & between) == 0;
}

// Appends the castling move once its path is known to be empty. Rights stand for the king
// on its start square and an own rook in the corner, so the rays along the back row from
// the squares the king crosses run over the empty path to the own king or rook, and the
// rays behind it leave the board: only the three that lead forward can hold an attacking
// slider.
template <int W, int s>
Move* addCastlingMove(const Position<W>& pos, Move* o, int k, int kt) {
  const int kx = geometry<W>.squareCoords[k].file;
  const int rowBase = k - kx;
  const CastlingFiles<W> files(kx, kt);
  for (int f = files.safeLo; f <= files.safeHi; ++f)
    if (isAttacked<W>(rowBase + f, pos, s, forwardRays<s>())) return o;
  *o++ = Board<W>::compose(k, rowBase + kt, 0, FLAG_CASTLE);
  return o;
}

// The moves of one piece of side s on p, written from o on; each returns the new end.
//
// Pawns that do not promote, knights and kings write every candidate move and step the end
// past it only when the move exists: whether a square is empty, enemy or own changes from
// node to node and predicts badly as a branch. The caller leaves room for a whole piece's
// moves (MAX_PIECE_MOVES), so the writes that do not count stay inside the buffer.
//
// With capturesOnly, only the moves that are not quiet are written: captures, en passant,
// promotions (castling is the caller's), in the order the full generation gives them.
//
// Pawn: ep is the en-passant target, an empty square, or -1 when there is none.
template <int W, int s, bool capturesOnly>
inline Move* addPawnMoves(const Position<W>& pos, uint32_t kinds, int ep, int p, Move* o) {
  using B = Board<W>;
  const PieceCode* board = pos.board;
  const PawnSteps& steps = geometry<W>.pawnSteps[s][p];
  if (!steps.promotes) {
    for (int k = 0; k < 2; ++k) {
      const int t = steps.captures[k];
      const PieceCode victim = board[t];
      const bool enPassant = t == ep;
      const bool takes = isEnemy<s>(victim);
      *o = B::compose(p, t, 0, enPassant ? EN_PASSANT_FLAGS : FLAG_CAPTURE);
      o += enPassant | takes;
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
    const PieceCode victim = board[t];
    if (t == ep)
      *o++ = B::compose(p, t, 0, EN_PASSANT_FLAGS);
    else if (isEnemy<s>(victim))
      o = addPromotions<W>(o, kinds, p, t, FLAG_CAPTURE);
  }
  if (board[steps.push] == 0) o = addPromotions<W>(o, kinds, p, steps.push, 0);
  return o;
}

// The moves of a piece on p to each square of `targets`: a capture where an enemy piece
// stands, else (with capturesOnly, none) a quiet move where the square is empty. Every
// candidate is written, and the end steps past it only when the move exists.
template <int W, int s, bool capturesOnly, class Targets>
inline Move* addLeapMoves(const Position<W>& pos, int p, const Targets& targets, Move* o) {
  using B = Board<W>;
  for (const int t : targets) {
    const PieceCode v = pos.board[t];
    if constexpr (capturesOnly) {
      *o = B::compose(p, t, 0, FLAG_CAPTURE);
      o += isEnemy<s>(v);
    } else {
      *o = B::compose(p, t, 0, v != 0 ? FLAG_CAPTURE : 0);
      o += isTarget<s>(v);
    }
  }
  return o;
}

// Knight or king: every group of the walk is one square.
template <int W, int s, bool capturesOnly>
inline Move* addLeaperMoves(const Position<W>& pos, int p, int kind, Move* o) {
  return addLeapMoves<W, s, capturesOnly>(pos, p, walkLeaps<W>(kind, p), o);
}

// The other kinds follow the movement table's walk: empty squares go on along the group,
// an occupied one (captured when it is the enemy's) ends it.
template <int W, int s, bool capturesOnly>
inline Move* addSliderMoves(const Position<W>& pos, int p, int kind, Move* o) {
  using B = Board<W>;
  for (const WalkGroup group : walkGroups<W>(kind, p)) {
    for (const int t : group) {
      const PieceCode v = pos.board[t];
      if (v == 0) {
        if constexpr (!capturesOnly) *o++ = B::compose(p, t);
      } else {
        if (isEnemy<s>(v)) *o++ = B::compose(p, t, 0, FLAG_CAPTURE);
        break;
      }
    }
  }
  return o;
}

// Any kind 1 .. 8: the gathering pass takes no other code as the mover's.
template <int W, int s, bool capturesOnly>
inline Move* addPieceMoves(const Position<W>& pos, uint32_t kinds, int ep, int p, int kind, Move* o) {
  if (kind == PAWN) return addPawnMoves<W, s, capturesOnly>(pos, kinds, ep, p, o);
  if (kind == KNIGHT || kind == KING) return addLeaperMoves<W, s, capturesOnly>(pos, p, kind, o);
  return addSliderMoves<W, s, capturesOnly>(pos, p, kind, o);
}

template <int W, int s>
inline Move* addCastlingMoves(const Position<W>& pos, Move* o) {
  const int rights = pos.castlingRights[s];
  const int k = pos.kingSquare[s];
  if ((rights & 1) && castlingPathEmpty(pos, k, W - 2)) o = addCastlingMove<W, s>(pos, o, k, W - 2);
  if ((rights & 2) && castlingPathEmpty(pos, k, 2)) o = addCastlingMove<W, s>(pos, o, k, 2);
  return o;
}

// Rights stand for a king on its start square; the test matters only once a king has been
// taken (possible from a set-up where the side not to move stands in check).
template <int W, int s>
inline bool mayCastle(const Position<W>& pos) {
  return pos.castlingRights[s] != 0 && pos.board[pos.kingSquare[s]] == makeCode(s, KING) && !sideToMoveInCheck(pos);
}

// Keeps of the moves in scratch .. end what still fits behind o.
inline Move* keepWhatFits(Move* o, Move* const outEnd, const Move* scratch, const Move* end) {
  const size_t n = std::min(size_t(end - scratch), size_t(outEnd - o));
  std::memcpy(o, scratch, sizeof(Move) * n);
  return o + n;
}

// An en-passant target is an empty square; one that holds a piece (a set-up can say so) is
// no target at all, so a pawn takes en passant exactly where the target is.
template <int W>
inline int enPassantTarget(const Position<W>& pos) {
  return pos.epSquare != 0 && pos.board[pos.epSquare] == 0 ? pos.epSquare : -1;
}

// The squares of side s's pieces in list order, gathered without a branch per piece. The
// same pass notes the lines on which enemy sliders bear on the king square, which makeMove's
// legality test will want. Returns the end of the list.
template <int W, int s>
inline int* gatherOwnSquares(const Position<W>& pos, int* list) {
  const uint8_t* const kingLines = geometry<W>.lineBit[pos.kingSquare[s]];
  unsigned lines = 0;
  char* e = reinterpret_cast<char*>(list);
  for (int i = 0, n = pos.pieceCount; i < n; ++i) {
    const int p = pos.pieceList[i];
    const unsigned c = uint8_t(pos.board[p] ^ (s << 7));
    const unsigned v = ENEMY_SLIDER_LINES.lines[c];
    std::memcpy(e, &p, sizeof p);
    e += (v >> 8) * sizeof(int);
    lines |= kingLines[p] & v;
  }
  pos.sliderLines = int16_t(lines);
  return reinterpret_cast<int*>(e);
}

// Which of the attack sets of the 64-square board a piece of each kind (not a pawn or a
// king) takes: the knight's leaps as a mask of all squares or none, the diagonal and line
// sets each only when its mask is set. Those two tests depend on the piece's kind, which
// repeats from node to node in the same square order, so they predict well, and a bishop
// or a rook is spared the table read it does not need.
struct KindAttacks {
  uint64_t diagonal, line, knight;
};
constexpr uint64_t ALL = ~uint64_t(0);
constexpr KindAttacks KIND_ATTACKS[KING + 1] = {
    {}, {}, {0, 0, ALL}, {ALL, 0, 0}, {0, ALL, 0}, {ALL, 0, ALL}, {0, ALL, ALL}, {ALL, ALL, 0}, {}};

// On the 64-square board, the squares a piece of `kind` on p attacks over `occupied`: a
// knight's or a king's leaps (leapers), or the rays of a slider up to and with their first
// occupied square, with the knight's leaps of an archbishop or chancellor.
template <bool leapers>
inline uint64_t attackSet(int kind, int p, uint64_t occupied) {
  if constexpr (leapers) {
    return kind == KNIGHT ? knightLeaps<8>.targets[p] : attackTables.king[p];
  } else {
    const KindAttacks& k = KIND_ATTACKS[kind];
    uint64_t t = knightLeaps<8>.targets[p] & k.knight;
    if (k.diagonal) t |= diagonalAttacks(p, occupied);
    if (k.line) t |= lineAttacks(p, occupied);
    return t;
  }
}

// The moves of side s's piece on p to the squares of `targets` that no own piece stands on:
// a capture where an enemy piece stands, else (with capturesOnly, none) a quiet move.
template <int W, int s, bool capturesOnly = false>
inline Move* addTargetMoves(const Position<W>& pos, int p, uint64_t targets, Move* o) {
  const uint64_t enemy = pos.occupied[1 - s];
  const auto add = [&o, p](uint64_t squares, uint32_t flags) {
    for (; squares != 0; squares &= squares - 1) *o++ = Board<W>::compose(p, std::countr_zero(squares), 0, flags);
  };
  add(targets & enemy, FLAG_CAPTURE);
  if constexpr (!capturesOnly) add(targets & ~(enemy | pos.occupied[s]), 0);
  return o;
}

// Piece groups for grouped generation: pawns, knights, the other kinds but the king, and the
// king. PIECE_GROUP.of[c] is the group of an own piece's code c ^ (side to move << 7), and
// PIECE_GROUPS, a set nobody reads, for every other code.
constexpr int PIECE_GROUPS = 4;
constexpr int PAWN_GROUP = 0, KNIGHT_GROUP = 1, OTHER_GROUP = 2, KING_GROUP = 3;
struct PieceGroup {
  uint8_t of[256];
  constexpr PieceGroup() : of() {
    for (int c = 0; c < 256; ++c) of[c] = PIECE_GROUPS;
    for (int kind = PAWN; kind <= KING; ++kind)
      of[kind] = uint8_t(kind == PAWN     ? PAWN_GROUP
                         : kind == KNIGHT ? KNIGHT_GROUP
                         : kind == KING   ? KING_GROUP
                                          : OTHER_GROUP);
  }
};
inline constexpr PieceGroup PIECE_GROUP{};
static_assert(std::size(PieceSets<8>{}.groups) == PIECE_GROUPS + 1);

// Generation for side s to move: every move, or with capturesOnly the moves that are not
// quiet. The latter returns -1 when the full list might not fit into MOVE_LIST_CAPACITY:
// which moves the full generation keeps then depends on its order, so the caller must
// filter that list instead.
template <int W, int s, bool capturesOnly>
int generate(const Position<W>& pos, Move* out) {
  constexpr uint32_t kinds = Board<W>::promotionKinds;
  const int ep = enPassantTarget(pos);

  // Each piece writes straight into out while a whole piece's moves surely fit, and
  // otherwise into scratch, from where only what fits is kept.
  Move* o = out;
  Move* const roomy = out + (MOVE_LIST_CAPACITY - MAX_PIECE_MOVES);
  Move* const outEnd = out + MOVE_LIST_CAPACITY;
  Move scratch[MAX_PIECE_MOVES];
  int own[Position<W>::N];
  const int* const ownEnd = gatherOwnSquares<W, s>(pos, own);
  int fullBound = 0;
  for (const int* q = own; q != ownEnd; ++q) {
    const int p = *q;
    const int kind = kindOf(pos.board[p]);
    if constexpr (capturesOnly) fullBound += MOVE_BOUND[kind];
    if (o <= roomy) [[likely]]
      o = addPieceMoves<W, s, capturesOnly>(pos, kinds, ep, p, kind, o);
    else
      o = keepWhatFits(o, outEnd, scratch, addPieceMoves<W, s, capturesOnly>(pos, kinds, ep, p, kind, scratch));
  }
  if constexpr (capturesOnly)
    if (fullBound > MOVE_LIST_CAPACITY) return -1;
  if (mayCastle<W, s>(pos)) {
    if (o <= roomy) [[likely]]
      o = addCastlingMoves<W, s>(pos, o);
    else
      o = keepWhatFits(o, outEnd, scratch, addCastlingMoves<W, s>(pos, scratch));
  }
  return int(o - out);
}

// The moves of a slider on p along the directions D, in turn. The stop of each ray comes
// from the occupied sets: its first piece, else its last square, or p itself when the ray
// is empty. The empty squares before it are written as quiet moves, the ray's whole room
// copied at once (rayMoves), of which the end then takes as many as there are; the stop
// is written as a capture and taken when it holds an enemy piece. So no branch depends on
// where a ray stops. The writes past the end stay inside the room left for one piece's
// moves (MAX_PIECE_MOVES: at most 30 moves and then one ray's room).
//
// With capturesOnly, only the captures.
template <int W, int s, bool capturesOnly, int... D>
inline Move* addRayMovesBySets(const Position<W>& pos, SquareBits<W> occupied, int p, Move* o) {
  using B = Board<W>;
  const BoardGeometry<W>& g = geometry<W>;
  const auto ray = [&]<int d>(std::integral_constant<int, d>) {
    const int to = firstStop<W, d>(occupied, p, g.raySets[p][d]);
    const PieceCode stop = pos.board[to];
    if constexpr (!capturesOnly) {
      std::memcpy(o, rayMoves<W>.move[p][d], sizeof rayMoves<W>.move[p][d]);
      o += g.distance[p][to] - (stop != 0) + (to == p);
    }
    *o = B::compose(p, to, 0, FLAG_CAPTURE);
    o += isEnemy<s>(stop);
  };
  (ray(std::integral_constant<int, D>{}), ...);
  return o;
}

// A knight's moves, or the knight's leaps of an archbishop or chancellor: all eight leaps of
// the padded table, the padding being p itself, which is never a target.
template <int W, int s, bool capturesOnly>
inline Move* addKnightMovesBySets(const Position<W>& pos, int p, Move* o) {
  return addLeapMoves<W, s, capturesOnly>(pos, p, knightLeaps<W>.square[p], o);
}

// A set of squares as one integer of the board's square sets, and back.
template <int W>
inline SquareBits<W> toBits(const SquareSet<W>& set) {
  if constexpr (SquareSet<W>::WORDS == 1)
    return set.words[0];
  else
    return SquareBits<W>(set.words[0]) | SquareBits<W>(set.words[1]) << 64;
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
template <int W, int s, bool capturesOnly = false>
inline Move* addPawnMovesBySets(const Position<W>& pos, SquareBits<W> pawns, Move* o, SquareBits<W>& movers) {
  using B = Board<W>;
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
    const auto addWord = [&o, by, flags](uint64_t word, int base) {
      for (; word != 0; word &= word - 1) {
        const int to = base + std::countr_zero(word);
        *o++ = B::compose(s == WHITE ? to + by : to - by, to, 0, flags);
      }
    };
    addWord(uint64_t(targets), 0);
    if constexpr (B::N > 64) addWord(uint64_t(targets >> 64), 64);
  };
  add(takesA, towardsA, FLAG_CAPTURE);
  add(takesB, awayFromA, FLAG_CAPTURE);
  if constexpr (!capturesOnly) {
    add(pushes, W, 0);
    add(doubles, 2 * W, 0);
  }
  return o;
}

// The lines on which enemy sliders bear on side s's king square, which makeMove's legality
// test will want: a line's bit when the ray from the king holds an enemy slider that moves
// along it, blocked or not. From the position's sets of each code's pieces.
template <int W, int s>
inline int16_t sliderLinesFromSets(const Position<W>& pos) {
  const SliderSquares<W> sliders = sliderSquares(pos, 1 - s);
  const RaySet<W>* const rays = geometry<W>.raySets[pos.kingSquare[s]];
  unsigned lines = 0;
  forEachDirection<0, 8>([&](auto direction) {
    constexpr int d = decltype(direction)::value;
    lines |= unsigned((rays[d].squares & (d < 4 ? sliders.diagonal : sliders.line)) != 0) << d;
  });
  return int16_t(lines);
}

// The moves of generate<W, s, capturesOnly>, kind by kind from the position's sets of each
// code's pieces, each kind taken with code made for it: generation in piece-list order
// branches on every piece's kind, which follows no pattern the predictor can learn.
// Returns -1 when the moves might not all fit into MOVE_LIST_CAPACITY: which of them the
// full list keeps then depends on its order. (The full generation stops writing moves
// when less than one piece's room is left; the tactical one adds up what the full list
// could hold, as generate does, and gives up when that bound leaves less.)
template <int W, int s, bool capturesOnly>
int generateByKind(const Position<W>& pos, Move* out) {
  constexpr uint32_t kinds = Board<W>::promotionKinds;
  const SquareBits<W>* const pieces = pos.pieces;
  pos.sliderLines = sliderLinesFromSets<W, s>(pos);

  const SquareBits<W> occupied = pos.occupied[WHITE] | pos.occupied[BLACK];
  const int ep = enPassantTarget(pos);
  Move* o = out;
  Move* const roomy = out + (MOVE_LIST_CAPACITY - MAX_PIECE_MOVES);
  int fullBound = 0;
  bool overflow = false;
  const auto each = [&](int kind, auto add) {
    forEachSquare<W>(pieces[pieceSetOf(s, kind)], [&](int p) {
      if constexpr (capturesOnly) {
        // No more captures have been written than the full list's bound: while that leaves
        // one piece's room, so do the captures. Past it the list is thrown away, and what is
        // written from here on starts over inside the room.
        fullBound += MOVE_BOUND[kind];
        o = fullBound > MOVE_LIST_CAPACITY - MAX_PIECE_MOVES ? out : o;
      } else if (o > roomy) [[unlikely]] {
        overflow = true;
        o = out;
      }
      o = add(p);
    });
  };
  // The pawns that may promote or take en passant one by one, the others all at once.
  {
    const SquareBits<W> pawns = pieces[pieceSetOf(s, PAWN)];
    const SquareBits<W> special = specialPawns<W, s>(pos, pawns, ep);
    SquareBits<W> movers;
    o = addPawnMovesBySets<W, s, capturesOnly>(pos, pawns & ~special, o, movers);
    forEachSquare<W>(special, [&](int p) {
      if constexpr (capturesOnly) fullBound += MOVE_BOUND[PAWN];
      o = addPawnMoves<W, s, capturesOnly>(pos, kinds, ep, p, o);
    });
    if constexpr (capturesOnly) fullBound += MOVE_BOUND[PAWN] * squareCount<W>(pawns & ~special);
  }
  if constexpr (Board<W>::N <= 64) {
    // Each piece's moves from its attack set.
    const auto addKind = [&](auto kindConstant) {
      constexpr int kind = decltype(kindConstant)::value;
      constexpr bool leaper = kind == KNIGHT || kind == KING;
      each(kind,
           [&](int p) { return addTargetMoves<W, s, capturesOnly>(pos, p, attackSet<leaper>(kind, p, occupied), o); });
    };
    [&]<int... K>(std::integer_sequence<int, K...>) { (addKind(std::integral_constant<int, K>{}), ...); }
    (std::integer_sequence<int, KNIGHT, BISHOP, ROOK, ARCHBISHOP, CHANCELLOR, QUEEN, KING>{});
  } else {
    each(KNIGHT, [&](int p) { return addKnightMovesBySets<W, s, capturesOnly>(pos, p, o); });
    each(BISHOP, [&](int p) { return addRayMovesBySets<W, s, capturesOnly, 0, 1, 2, 3>(pos, occupied, p, o); });
    each(ROOK, [&](int p) { return addRayMovesBySets<W, s, capturesOnly, 4, 5, 6, 7>(pos, occupied, p, o); });
    each(ARCHBISHOP, [&](int p) {
      o = addKnightMovesBySets<W, s, capturesOnly>(pos, p, o);
      return addRayMovesBySets<W, s, capturesOnly, 0, 1, 2, 3>(pos, occupied, p, o);
    });
    each(CHANCELLOR, [&](int p) {
      o = addKnightMovesBySets<W, s, capturesOnly>(pos, p, o);
      return addRayMovesBySets<W, s, capturesOnly, 4, 5, 6, 7>(pos, occupied, p, o);
    });
    each(QUEEN,
         [&](int p) { return addRayMovesBySets<W, s, capturesOnly, 0, 1, 2, 3, 4, 5, 6, 7>(pos, occupied, p, o); });
    each(KING, [&](int p) { return addLeaperMoves<W, s, capturesOnly>(pos, p, KING, o); });
  }
  if (capturesOnly ? fullBound > MOVE_LIST_CAPACITY - MAX_PIECE_MOVES : overflow || o > roomy) return -1;
  if (mayCastle<W, s>(pos)) o = addCastlingMoves<W, s>(pos, o);
  return int(o - out);
}

}  // namespace

template <int W>
int generateMovesByKind(const Position<W>& pos, Move* out) {
  const int count =
      pos.sideToMove == WHITE ? generateByKind<W, WHITE, false>(pos, out) : generateByKind<W, BLACK, false>(pos, out);
  return count >= 0 ? count : generateMoves(pos, out);
}

template <int W>
int generateTacticalMovesByKind(const Position<W>& pos, Move* out) {
  const int count =
      pos.sideToMove == WHITE ? generateByKind<W, WHITE, true>(pos, out) : generateByKind<W, BLACK, true>(pos, out);
  return count >= 0 ? count : generateTacticalMoves(pos, out);
}

template <int W, int s>
int generateMovesAs(const Position<W>& pos, Move* out) {
  return generate<W, s, false>(pos, out);
}

template <int W, int s>
int generateTacticalMovesAs(const Position<W>& pos, Move* out) {
  const int count = generate<W, s, true>(pos, out);
  if (count >= 0) return count;
  // Rare: a position with so many pieces that the full list might be cut off. Take what
  // the full list holds.
  const int all = generateMovesAs<W, s>(pos, out);
  int kept = 0;
  for (int i = 0; i < all; ++i)
    if (!Board<W>::isQuiet(out[i])) out[kept++] = out[i];
  return kept;
}

namespace {

// Adds piece-list slot `slot` to the set when `has` says that its piece has a move.
template <int W>
inline void noteMover(SquareSet<W>& set, int slot, bool has) {
  if constexpr (SquareSet<W>::WORDS == 1)
    set.words[0] |= uint64_t(has) << slot;
  else
    set.words[slot >> 6] |= uint64_t(has) << (slot & 63);
}

// Square q as a word index and a bit.
template <int W>
constexpr int wordOf(int q) {
  return SquareSet<W>::WORDS == 1 ? 0 : q >> 6;
}
constexpr uint64_t bitOf(int q) { return uint64_t(1) << (q & 63); }

}  // namespace

// The sets give each group in square order whatever the order of the piece list: one pass
// over the list sets each piece's bit in the set of its group.
template <int W, int s>
void gatherPieceSets(const Position<W>& pos, PieceSets<W>& sets) {
  sets = {};
  for (int i = 0, n = pos.pieceCount; i < n; ++i) {
    const int p = pos.pieceList[i];
    const unsigned c = uint8_t(pos.board[p] ^ (s << 7));
    sets.groups[PIECE_GROUP.of[c]].words[wordOf<W>(p)] |= bitOf(p);
  }
}

template <int W, int s>
void refreshPieceSets(const Position<W>& pos, PieceSets<W>& sets, Move move) {
  int squares[4];
  const int count = changedSquares<W>(move, squares);
  for (int i = 0; i < count; ++i) {
    const int q = squares[i], w = wordOf<W>(q);
    const unsigned c = uint8_t(pos.board[q] ^ (s << 7));
    for (SquareSet<W>& set : sets.groups) set.words[w] &= ~bitOf(q);
    sets.groups[PIECE_GROUP.of[c]].words[w] |= bitOf(q);
  }
}

template <int W, int s>
int generateMovesByGroupAs(const Position<W>& pos, Move* out, GroupedMoveFacts<W>& facts, const PieceSets<W>& sets) {
  constexpr uint32_t kinds = Board<W>::promotionKinds;
  constexpr int WORDS = SquareSet<W>::WORDS;
  const int ep = enPassantTarget(pos);
  const SquareSet<W>* const groups = sets.groups;
  pos.sliderLines = sliderLinesFromSets<W, s>(pos);
  // Past this point a piece's moves might not all fit. Keeping the first moves in
  // generation order is left to generateMovesAs.
  Move* o = out;
  Move* const roomy = out + (MOVE_LIST_CAPACITY - MAX_PIECE_MOVES);
  // A piece has a move when its moves moved the end on.
  SquareSet<W> movers = {};
  // The pawns that may promote or take en passant are taken one by one, the others as a set.
  const SquareBits<W> pawns = toBits(groups[PAWN_GROUP]);
  const SquareBits<W> special = specialPawns<W, s>(pos, pawns, ep);
  {
    // At most four moves a pawn (two captures, a push and a double push), and the pawns come
    // first: all of them fit whatever their number.
    static_assert(4 * Board<W>::N <= MOVE_LIST_CAPACITY - MAX_PIECE_MOVES);
    const SquareBits<W> plain = pawns & ~special;
    SquareBits<W> moved;
    o = addPawnMovesBySets<W, s>(pos, plain, o, moved);
    for (int w = 0; w < WORDS; ++w)
      for (uint64_t bits = uint64_t(moved >> (64 * w)); bits != 0; bits &= bits - 1)
        noteMover(movers, pos.pieceIndex[64 * w + std::countr_zero(bits)], true);
  }
  // Knights, the other kinds and the king, each piece with all its moves. On the 64-square
  // board a piece's targets come at once from its attack set; on the wider board it walks
  // its table.
  const SquareBits<W> occupied = pos.occupied[WHITE] | pos.occupied[BLACK];
  const auto addGroup = [&](auto group) {
    constexpr int g = decltype(group)::value;
    constexpr bool leapers = g != OTHER_GROUP;
    for (int w = 0; w < WORDS; ++w) {
      for (uint64_t bits = groups[g].words[w]; bits != 0; bits &= bits - 1) {
        if (o > roomy) return false;
        const int p = 64 * w + std::countr_zero(bits);
        const int kind = kindOf(pos.board[p]);
        const Move* const start = o;
        if constexpr (Board<W>::N <= 64)
          o = addTargetMoves<W, s>(pos, p, attackSet<leapers>(kind, p, occupied), o);
        else if constexpr (leapers)
          o = addLeaperMoves<W, s, false>(pos, p, kind, o);
        else
          o = addSliderMoves<W, s, false>(pos, p, kind, o);
        noteMover(movers, pos.pieceIndex[p], o != start);
      }
    }
    return true;
  };
  if (!addGroup(std::integral_constant<int, KNIGHT_GROUP>{}) || !addGroup(std::integral_constant<int, OTHER_GROUP>{}))
    return -1;
  facts.plainCount = int(o - out);
  // The pawns that may promote or take en passant, one by one.
  for (int w = 0; w < WORDS; ++w) {
    for (uint64_t bits = uint64_t(special >> (64 * w)); bits != 0; bits &= bits - 1) {
      if (o > roomy) return -1;
      const int p = 64 * w + std::countr_zero(bits);
      const Move* const start = o;
      o = addPawnMoves<W, s, false>(pos, kinds, ep, p, o);
      noteMover(movers, pos.pieceIndex[p], o != start);
    }
  }
  if (!addGroup(std::integral_constant<int, KING_GROUP>{})) return -1;
  const Move* const castling = o;
  if (mayCastle<W, s>(pos)) {
    if (o > roomy) return -1;
    o = addCastlingMoves<W, s>(pos, o);
  }
  facts.moverSlots = movers;
  facts.castlingCount = int(o - castling);
  facts.mayBeSpecial = special != 0;
  return int(o - out);
}

template <int W, int s>
int generateMovesByGroupAs(const Position<W>& pos, Move* out, GroupedMoveFacts<W>& facts) {
  PieceSets<W> sets;
  gatherPieceSets<W, s>(pos, sets);
  return generateMovesByGroupAs<W, s>(pos, out, facts, sets);
}

template <int W, int s>
int generateMovesByGroupAs(const Position<W>& pos, Move* out) {
  GroupedMoveFacts<W> facts;
  return generateMovesByGroupAs<W, s>(pos, out, facts);
}

template <int W>
int generateMoves(const Position<W>& pos, Move* out) {
  return pos.sideToMove == WHITE ? generateMovesAs<W, WHITE>(pos, out) : generateMovesAs<W, BLACK>(pos, out);
}

template <int W>
int generateTacticalMoves(const Position<W>& pos, Move* out) {
  return pos.sideToMove == WHITE ? generateTacticalMovesAs<W, WHITE>(pos, out)
                                 : generateTacticalMovesAs<W, BLACK>(pos, out);
}

#define TESSARK_INSTANTIATE_SIDE(W, S)                                                                             \
  template int generateMovesAs<W, S>(const Position<W>&, Move*);                                                   \
  template int generateMovesByGroupAs<W, S>(const Position<W>&, Move*);                                            \
  template int generateMovesByGroupAs<W, S>(const Position<W>&, Move*, GroupedMoveFacts<W>&);                      \
  template int generateMovesByGroupAs<W, S>(const Position<W>&, Move*, GroupedMoveFacts<W>&, const PieceSets<W>&); \
  template void gatherPieceSets<W, S>(const Position<W>&, PieceSets<W>&);                                          \
  template void refreshPieceSets<W, S>(const Position<W>&, PieceSets<W>&, Move);
#define TESSARK_INSTANTIATE(W)                                      \
  TESSARK_INSTANTIATE_SIDE(W, WHITE)                                \
  TESSARK_INSTANTIATE_SIDE(W, BLACK)                                \
  template int generateMoves<W>(const Position<W>&, Move*);         \
  template int generateTacticalMoves<W>(const Position<W>&, Move*); \
  template int generateMovesByKind<W>(const Position<W>&, Move*);   \
  template int generateTacticalMovesByKind<W>(const Position<W>&, Move*);
TESSARK_INSTANTIATE(8)
TESSARK_INSTANTIATE(10)
#undef TESSARK_INSTANTIATE
#undef TESSARK_INSTANTIATE_SIDE

}  // namespace tessark
