// The attack layer: the squares a piece attacks over a set of occupied squares
// (attacksFrom), the pieces that attack a square (attackersTo), and the attack test
// (isAttacked). Move generation, the check tests of make and of the search, the exchange
// evaluation and mobility all ask here, and only here is it known how a slider's squares are
// found: from the multiplication tables (sliderattacks.h), where one multiplication (two on
// the 10-wide board, whose sets are two words) and one read give a slider's four diagonal
// or four line rays, and for a single ray from a mask and a bit scan (firstStopAlong). Both stay free of
// branches that would depend on where a ray ends.
//
// Attacks are symmetric: a piece on t attacks q along a ray or a leap exactly when a piece of
// the same kind on q would attack t. The tests therefore look outwards from the attacked
// square.
#pragma once

#include <bit>
#include <cassert>
#include <utility>

#include "board/geometry.h"
#include "board/movetables.h"
#include "board/position.h"
#include "board/sliderattacks.h"

namespace tessark {

// Where a walk from `square` in `direction` over the squares of `occupied` stops: at the
// first of them on the ray, else on the farthest square of `stop`'s ray (pass the
// geometry's ray set of `square`, or of a square behind it on the same ray). When `square`
// is that farthest square, or the ray is empty, the walk stops on `square` itself. Both
// scans are made and one of them picked: no branch decides where.
template <int W>
inline int firstStopAlong(SquareBits<W> occupied, int square, int direction, const RaySet<W>& stop) {
  const SquareBits<W> stops = (occupied & geometry<W>.raySets[square][direction].squares) | stop.last;
  const int ascending = -int(RAY_ASCENDS[direction]);
  return (lowestSquare<W>(stops) & ascending) | (highestSquare<W>(stops) & ~ascending);
}

// f(std::integral_constant<int, d>) for each direction d in [First, First + Count), in
// order, so that each call knows its direction when compiled.
template <int First, int Count, class F>
inline void forEachDirection(F&& f) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (f(std::integral_constant<int, First + I>{}), ...); }
  (std::make_integer_sequence<int, Count>{});
}

// The squares attacked from `square` along one ray: the ray up to and with its first occupied
// square.
template <int W>
inline SquareBits<W> attacksAlong(int square, int direction, SquareBits<W> occupied) {
  const RaySet<W>* const rays = geometry<W>.raySets[square];
  return rays[direction].squares &
         ~geometry<W>.raySets[firstStopAlong<W>(occupied, square, direction, rays[direction])][direction].squares;
}

// The squares attacked from `square` along the four diagonals (First 0) or the four lines
// (First 4).
template <int W, int First>
inline SquareBits<W> slidingAttacks(int square, SquareBits<W> occupied) {
  return sliderAttacks(attackTables<W>.of[square][First / 4], occupied);
}
template <int W>
inline SquareBits<W> diagonalAttacks(int square, SquareBits<W> occupied) {
  return slidingAttacks<W, 0>(square, occupied);
}
template <int W>
inline SquareBits<W> lineAttacks(int square, SquareBits<W> occupied) {
  return slidingAttacks<W, 4>(square, occupied);
}

// The squares a piece of `kind` (any but the pawn, whose captures depend on its colour:
// geometry's pawnAttackers) on `square` attacks over `occupied`, own pieces included.
template <int W>
[[gnu::always_inline]] inline SquareBits<W> attacksFrom(int kind, int square, SquareBits<W> occupied) {
  assert(kind >= KNIGHT && kind <= KING);
  if (kind == KING) return geometry<W>.kingTargets[square];
  SquareBits<W> set = 0;
  if ((LEAP_ATTACKERS >> kind) & 1u) set |= knightLeaps<W>.targets[square];
  if ((DIAGONAL_ATTACKERS >> kind) & 1u) set |= diagonalAttacks<W>(square, occupied);
  if ((LINE_ATTACKERS >> kind) & 1u) set |= lineAttacks<W>(square, occupied);
  return set;
}

// The squares of the pieces of `colour` that attack as a knight, that slide along diagonals,
// and that slide along lines.
template <int W>
struct AttackerKinds {
  SquareBits<W> leapers, diagonal, line;
};
// The squares of the pieces of `Kinds` (bit k for kind k) among one colour's sets.
template <unsigned Kinds, class Bits>
[[gnu::always_inline]] inline Bits piecesOfKinds(const Bits* pieces) {
  Bits set = 0;
  forEachKind<Kinds>([&](auto kind) { set |= pieces[decltype(kind)::value]; });
  return set;
}
template <int W>
[[gnu::always_inline]] inline AttackerKinds<W> attackerKinds(const Position<W>& pos, int colour) {
  const SquareBits<W>* const pieces = pos.pieces + pieceSetOf(colour, EMPTY);
  return {piecesOfKinds<LEAP_ATTACKERS>(pieces), piecesOfKinds<DIAGONAL_ATTACKERS>(pieces),
          piecesOfKinds<LINE_ATTACKERS>(pieces)};
}

// The pieces of both colours but the kings that attack `square` over `occupied` (a piece
// left out of `occupied` neither attacks nor blocks). The kings are left to the caller: the
// exchange evaluation takes them by a rule of their own.
template <int W>
inline SquareBits<W> attackersTo(const Position<W>& pos, int square, SquareBits<W> occupied) {
  const BoardGeometry<W>& g = geometry<W>;
  const AttackerKinds<W> white = attackerKinds(pos, WHITE), black = attackerKinds(pos, BLACK);
  return ((g.pawnAttackers[WHITE][square] & pos.pieces[pieceSetOf(WHITE, PAWN)]) |
          (g.pawnAttackers[BLACK][square] & pos.pieces[pieceSetOf(BLACK, PAWN)]) |
          (knightLeaps<W>.targets[square] & (white.leapers | black.leapers)) |
          (diagonalAttacks<W>(square, occupied) & (white.diagonal | black.diagonal)) |
          (lineAttacks<W>(square, occupied) & (white.line | black.line))) &
         occupied;
}

// Directions (bits as lineBit) along which a slider of each code moves, counted only for
// the enemy of the side to move: the table is read at code ^ (side to move << 7), which
// puts every enemy code in the upper half.
struct EnemySliderLines {
  uint8_t lines[256];
  constexpr EnemySliderLines() : lines() {
    for (int kind = 0; kind <= KING; ++kind)
      lines[128 + kind] =
          uint8_t(((DIAGONAL_ATTACKERS >> kind) & 1u ? 0x0F : 0) | ((LINE_ATTACKERS >> kind) & 1u ? 0xF0 : 0));
  }
};
inline constexpr EnemySliderLines ENEMY_SLIDER_LINES{};

// Whether the first piece on the ray from `square` in `direction`, over `occupied`, is a
// slider of the side opposite to `side` that moves along it. The piece is read from the board,
// which a board-only make keeps up to date (see board/leafcount.h).
template <int W>
inline bool rayAttacks(const Position<W>& pos, SquareBits<W> occupied, int square, int direction, int side) {
  // The walk stops on `square` itself only when the ray holds no piece: then it answers no.
  const int t = firstStopAlong<W>(occupied, square, direction, geometry<W>.raySets[square][direction]);
  return (ENEMY_SLIDER_LINES.lines[pos.board[t] ^ (side << 7)] >> direction) & unsigned(t != square) & 1u;
}

// The attack test: whether the side opposite to `side` attacks q, over `occupied`, the
// pieces of the position's sets on `gone` left out. A caller whose sets are a move behind the
// board (between a board-only make and its unmake) passes the occupied squares as the board
// stands and the squares the move changed as `gone`, none of which holds an enemy piece any
// more. The cheapest tests come first: the enemy king from its square, then pawns and
// leapers from the sets, then the sliders from the tables.
// A caller that knows no enemy slider stands on any line through q passes slidersMayAttack
// false, which spares the slider lookups.
template <int W>
[[gnu::always_inline]] inline bool isAttacked(int q, const Position<W>& pos, int side, SquareBits<W> occupied,
                                              SquareBits<W> gone = 0, bool slidersMayAttack = true) {
  const BoardGeometry<W>& g = geometry<W>;
  const int enemy = 1 - side;
  if (g.kingAdjacent[q][pos.kingSquare[enemy]]) return true;
  const AttackerKinds<W> attackers = attackerKinds(pos, enemy);
  if (((knightLeaps<W>.targets[q] & attackers.leapers) |
       (g.pawnAttackers[enemy][q] & pos.pieces[pieceSetOf(enemy, PAWN)])) &
      ~gone)
    return true;
  if (!slidersMayAttack) return false;
  return (((diagonalAttacks<W>(q, occupied) & attackers.diagonal) | (lineAttacks<W>(q, occupied) & attackers.line)) &
          ~gone) != 0;
}

// The attack test on a position whose sets describe its board.
template <int W>
[[gnu::always_inline]] inline bool isAttacked(int q, const Position<W>& pos, int side) {
  return isAttacked(q, pos, side, pos.occupied[WHITE] | pos.occupied[BLACK]);
}

// The value of Position::sliderLines for the side to move: bit d when the ray from its king
// in direction d holds an enemy slider that moves along it, blockers or not.
template <int W>
inline int16_t sliderLines(const Position<W>& pos) {
  const int side = pos.sideToMove;
  const AttackerKinds<W> sliders = attackerKinds(pos, 1 - side);
  const RaySet<W>* const rays = geometry<W>.raySets[pos.kingSquare[side]];
  unsigned lines = 0;
  forEachDirection<0, 8>([&](auto direction) {
    constexpr int d = decltype(direction)::value;
    lines |= unsigned((rays[d].squares & (d < 4 ? sliders.diagonal : sliders.line)) != 0) << d;
  });
  return int16_t(lines);
}

// Whether the side to move is in check, noted in the position (checkState) until a move
// changes it, so that the test runs once per position however often it is asked.
template <int W>
inline bool sideToMoveInCheck(Position<W>& pos) {
  if (pos.checkState == CHECK_UNKNOWN) {
    // Slider lines noted by generation (and none of them holding an enemy slider) leave
    // only the leapers, the pawns and the king to ask about.
    const int side = pos.sideToMove;
    const bool attacked = isAttacked(pos.kingSquare[side], pos, side, pos.occupied[WHITE] | pos.occupied[BLACK],
                                     SquareBits<W>(0), pos.sliderLines != 0);
    pos.checkState = int8_t(attacked);
  }
  return pos.checkState != 0;
}

// sideToMoveInCheck just after the other side made `move`, given whether the side to move was
// known not to stand in check before it (`wasSafe`: the opponentSafe of the position the move
// was made in). Then only the moved piece on its new square, or a line through the square it
// left, can attack the king, and a few looks from the king suffice: a pawn, leap or king step
// onto the new square, a slide onto it over empty squares, and the first piece on the king's
// ray through the square left (a move along that ray leaves the moved piece on it, so only a
// ray of its own can open). Any other case (nothing known before, en passant and castling,
// which change more squares, a king square that does not hold the king) takes the full test.
// The answer is noted the same way.
template <int W>
[[gnu::always_inline]] inline bool sideToMoveInCheckAfter(Position<W>& pos, Move move, bool wasSafe) {
  using B = Board<W>;
  if (pos.checkState != CHECK_UNKNOWN) return pos.checkState != 0;
  const int side = pos.sideToMove, king = pos.kingSquare[side];
  if (!wasSafe || (B::flags(move) & (FLAG_EN_PASSANT | FLAG_CASTLE)) || pos.board[king] != makeCode(side, KING))
      [[unlikely]]
    return sideToMoveInCheck(pos);
  const BoardGeometry<W>& g = geometry<W>;
  const int from = B::from(move), to = B::to(move);
  const PieceCode moved = pos.board[to];
  const int kind = kindOf(moved);
  const SquareBits<W> at = squareBit<W>(to);
  const SquareBits<W> steps = (kind == PAWN ? g.pawnAttackers[1 - side][king] : 0) |
                              ((LEAP_ATTACKERS >> kind) & 1u ? knightLeaps<W>.targets[king] : 0);
  bool attacked = (steps & at) != 0 || (kind == KING && g.kingAdjacent[king][to]);
  const SquareBits<W> occupied = pos.occupied[WHITE] | pos.occupied[BLACK];
  // clang-analyzer reads the geometry tables of a variable template as uninitialised.
  // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
  const int toLine = g.lineDirection[king][to], fromLine = g.lineDirection[king][from];
  if (!attacked && toLine >= 0 && ((ENEMY_SLIDER_LINES.lines[moved ^ (side << 7)] >> toLine) & 1u)) {
    const SquareBits<W> between = g.raySets[king][toLine].squares & ~g.raySets[to][toLine].squares & ~at;
    attacked = (between & occupied) == 0;
  }
  if (!attacked && fromLine >= 0 && fromLine != toLine) attacked = rayAttacks(pos, occupied, king, fromLine, side);
  pos.checkState = int8_t(attacked);
  return attacked;
}

}  // namespace tessark
