#include "board/leafcount.h"

#include <cassert>
#include <cstring>
#include <type_traits>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace tessark {

namespace {
// How many of moves[0 .. count) the make accepts: the board-only make, or with boardOnly
// false the full one. A small function of its own, with no call inside, keeps the move's
// fields in registers. The first `plain` moves are plain moves of pieces other than the
// king (KindMoveFacts::plainCount): their loop states that as an assumption, so that the
// make inlined into it keeps only its path for such moves. The other moves have a loop of
// their own in the same call.
template <int W, int S, bool boardOnly>
[[gnu::noinline, gnu::flatten]] uint64_t countAccepted(Position<W>& pos, const Move* moves, int plain, int count) {
  using B = Board<W>;
  uint64_t total = 0;
  UndoRecord undo;
  // A board-only make leaves the node facts alone, so whether the side to move is in check
  // and its slider lines (noted by generation) are known here for every move. The loops
  // state them as assumptions, which drops the make's tests for unknown facts, and are
  // compiled once for each check state.
  const int king = pos.kingSquare[S];
  const auto loop = [&](int8_t state, int begin, int end, auto plainOnlyConstant) {
    constexpr bool plainOnly = decltype(plainOnlyConstant)::value;
    for (int i = begin; i < end; ++i) {
      const Move move = moves[i];
      assert(!boardOnly || (pos.checkState == state && pos.sliderLines != SLIDER_LINES_UNKNOWN));
      if (boardOnly && (pos.checkState != state || pos.sliderLines == SLIDER_LINES_UNKNOWN)) __builtin_unreachable();
      if (plainOnly && pos.kingSquare[S] != king) __builtin_unreachable();
      assert(!plainOnly || (B::isPlain(move) && kindOf(pos.board[B::from(move)]) != KING));
      if (plainOnly && (B::isSpecial(move) || kindOf(pos.board[B::from(move)]) == KING)) __builtin_unreachable();
      if constexpr (boardOnly) {
        if (!makeOnBoardAs<W, S>(pos, move, undo)) continue;
        ++total;
        unmakeOnBoard<W>(pos, undo);
      } else {
        if (!makeMoveAs<W, S>(pos, move, undo)) continue;
        ++total;
        unmakeMove<W>(pos, undo);
      }
    }
  };
  const auto loops = [&](int8_t state) {
    loop(state, 0, plain, std::true_type{});
    loop(state, plain, count, std::false_type{});
  };
  if (!boardOnly)
    loop(CHECK_UNKNOWN, 0, count, std::false_type{});
  else if (sideToMoveInCheck(pos))
    loops(1);
  else
    loops(0);
  return total;
}

// Making a move and taking it back in full reorders the piece list (swap-removal, then
// appends at the end), and the order decides what any later generation from the position
// does. The last ply makes its moves on the board only, which leaves the list alone, so it
// must then bring the list to the order that making them in full, in generation order,
// would have left. What one move, made in full and taken back, does to the list:
// - a quiet move, a capture and a capturing promotion move the mover's square to the last
//   slot and the square that stood there into the mover's old slot; once the mover stands
//   last, its further moves change nothing;
// - a promotion without capture leaves the list as it was;
// - en passant and castling touch two or three squares in ways of their own.
// Generation takes the pieces in list order, all moves of one piece together, and castling
// last. Without en passant, the pieces that move thus rotate through their slots and the
// last one, and the result can be written straight over the list as the node found it.
// Castling then takes its list operations last, as generation order makes it. A node with
// an en-passant capture (rare) replays each move's list operations in generation order
// instead.
template <int W>
struct Rotation {
  // Bit k: the piece in slot k has a move that moves it last.
  SquareBits<W> moved = 0;
  bool enPassant = false;
  int firstCastle;  // index of the first castling move, or the move count

  Rotation(const Position<W>& pos, const Move* moves, int count, const KindMoveFacts<W>& facts)
      : firstCastle(count - facts.castlingCount) {
    using B = Board<W>;
    constexpr Move CAPTURE = Move(FLAG_CAPTURE) << B::flagShift;
    constexpr Move EN_PASSANT = Move(FLAG_EN_PASSANT) << B::flagShift;
    constexpr Move PROMOTION = Move(15) << B::promotionShift;
    // Mostly no move promotes or takes en passant: then every move moves its piece last, and
    // the pieces that do are those that have a move.
    if (!facts.mayBeSpecial) [[likely]] {
      moved = facts.moverSlots;
      return;
    }
    for (int i = 0; i < firstCastle; ++i) {
      const Move m = moves[i];
      if ((m & EN_PASSANT) != 0)
        enPassant = true;
      else if ((m & PROMOTION) == 0 || (m & CAPTURE) != 0)
        moved |= squareBit<W>(pos.pieceIndex[B::from(m)]);
    }
  }

  // Writes generation order's result over the list as the node found it: the pieces that
  // move, in slot order, each take the slot of the one before it, the first takes the square
  // that stood last, and the last slot takes the last of them.
  void write(Position<W>& pos) const {
    const int last = pos.pieceCount - 1;
    const int first = pos.pieceList[last];
    // The last slot is the highest one with a bit: whether it moves is settled apart, and
    // the loop has no test of its own for it.
    const bool lastMoves = (moved & squareBit<W>(last)) != 0;
    const SquareBits<W> others = moved & ~squareBit<W>(last);
    const int firstSlot = others != 0 ? lowestSquare<W>(others) : -1;  // where `first` goes
    int carried = first;                                               // what the last slot holds
    forEachSquare<W>(others, [&](int slot) {
      const int square = pos.pieceList[slot];
      place(pos, slot, carried);
      carried = square;
    });
    // The piece that stood last, taken after every other: it now stands where the first of
    // them stood, unless it was the only one.
    if (lastMoves && firstSlot >= 0) place(pos, firstSlot, carried), carried = first;
    place(pos, last, carried);
  }

  static void place(Position<W>& pos, int slot, int square) {
    pos.pieceList[slot] = square;
    pos.pieceIndex[square] = slot;
  }
};

// What making a castling move in full and taking it back does to the piece list, the board
// aside: the make takes the king's and the rook's squares out and appends their targets;
// the unmake, replaying its four recorded changes in order, appends the king's square,
// takes its target out, and does the same for the rook. (Generation has found the move
// legal, so the make accepts it.)
template <int W>
void castleInList(Position<W>& pos, Move move) {
  using B = Board<W>;
  const int from = B::from(move), to = B::to(move);
  const auto [rookFrom, rookTo] = castlingRookSquares<W>(to);
  removeFromPieceList(pos, from);
  removeFromPieceList(pos, rookFrom);
  appendToPieceList(pos, to);
  appendToPieceList(pos, rookTo);
  appendToPieceList(pos, from);
  removeFromPieceList(pos, to);
  appendToPieceList(pos, rookFrom);
  removeFromPieceList(pos, rookTo);
}

// What making any other move in full and taking it back does to the piece list, whether the
// make accepts the move or takes it back itself: a promotion without capture leaves the list
// as it was; an en-passant capture takes the taken pawn's square out and appends it (the
// square that stood last takes its slot), and every other move does that to the mover's
// square.
template <int W>
void moveInList(Position<W>& pos, Move move) {
  using B = Board<W>;
  if (B::promotion(move) != 0 && (B::flags(move) & FLAG_CAPTURE) == 0) return;
  const int from = B::from(move);
  const int square = B::flags(move) & FLAG_EN_PASSANT ? enPassantVictimSquare<W>(from, B::to(move)) : from;
  removeFromPieceList(pos, square);
  appendToPieceList(pos, square);
}

// Does to the piece list what making and taking back every move of a node in generation
// order does, as perft's plain recursion would at its last ply. Generation takes the pieces
// in list order, all moves of one piece together, and castling last (moves[firstCastle ..
// count) holds it). The moves are put in that order by their piece's square, in one pass
// that keeps the order of each piece's own moves.
template <int W>
void replayInGenerationOrder(Position<W>& pos, const Move* moves, int count, int firstCastle) {
  using B = Board<W>;
  constexpr int N = Position<W>::N;
  int32_t entryList[N];
  const int n = pos.pieceCount;
  std::memcpy(entryList, pos.pieceList, sizeof(int32_t) * n);
  // next[q]: where the next move of the piece on q goes in `order`.
  int16_t next[N];
  for (int slot = 0; slot < n; ++slot) next[entryList[slot]] = 0;
  for (int i = 0; i < firstCastle; ++i) ++next[B::from(moves[i])];
  for (int slot = 0, at = 0; slot < n; ++slot) {
    const int moveCount = next[entryList[slot]];
    next[entryList[slot]] = int16_t(at);
    at += moveCount;
  }
  int16_t order[MOVE_LIST_CAPACITY];
  for (int i = 0; i < firstCastle; ++i) order[next[B::from(moves[i])]++] = int16_t(i);
  // The first firstCastle entries of `order` are all set just above.
  // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.ArraySubscript)
  for (int k = 0; k < firstCastle; ++k) moveInList(pos, moves[order[k]]);
  for (int i = firstCastle; i < count; ++i) castleInList(pos, moves[i]);
}

}  // namespace

// Every move is made and unmade, and each one the make accepts counts as a leaf. The moves
// are generated kind by kind (see generateMovesByKind), and the plain moves that open the
// list have a loop of their own. They are made on the board only, and the piece list is then
// brought to the order that generation order gives (see Rotation).
template <int W, int S>
[[gnu::noinline]] uint64_t countLeaves(Position<W>& pos) {
  constexpr bool FULL = false, BOARD = true;
  Move moves[MOVE_LIST_CAPACITY];
  KindMoveFacts<W> facts;
  const int count = generateMovesByKindAs<W, S>(pos, moves, facts);
  if (count < 0) return countAccepted<W, S, FULL>(pos, moves, 0, generateMovesAs<W, S>(pos, moves));
  // No move, no change to the list (and an empty board has no last slot to rotate through).
  if (count == 0) return 0;
  const uint64_t total = countAccepted<W, S, BOARD>(pos, moves, facts.plainCount, count);
  const Rotation<W> rotation(pos, moves, count, facts);
  if (rotation.enPassant) [[unlikely]] {
    replayInGenerationOrder<W>(pos, moves, count, rotation.firstCastle);
    return total;
  }
  rotation.write(pos);
  for (int i = rotation.firstCastle; i < count; ++i) castleInList(pos, moves[i]);
  return total;
}

template uint64_t countLeaves<8, WHITE>(Position<8>&);
template uint64_t countLeaves<8, BLACK>(Position<8>&);
template uint64_t countLeaves<10, WHITE>(Position<10>&);
template uint64_t countLeaves<10, BLACK>(Position<10>&);

}  // namespace tessark
