#include "board/makemove.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/leafcount.h"
#include "board/zobrist.h"

namespace tessark {

namespace {

// How much of the position a make keeps up to date. FULL: all of it (makeMove). BOARD: the
// board and the king squares (makeOnBoardAs, see board/leafcount.h). Unmake with the same
// scope has only as much to restore.
enum class MakeScope { FULL, BOARD };

inline void record(UndoRecord& undo, int square, PieceCode oldCode) {
  undo.changes[undo.changeCount++] = {square, oldCode};
}

// The halfmove clock counts up to 255 and stays there, so a long game never wraps past
// the fifty-move limit.
inline void tickClock(uint8_t& clock) {
  if (clock < 255) ++clock;
}

// The node facts of a position whose board has just changed: nothing known yet.
constexpr NodeFacts NODE_FACTS_UNKNOWN = {CHECK_UNKNOWN, 0, SLIDER_LINES_UNKNOWN};

// The bases of the position, as the parts that are copied whole.
template <int W>
inline PositionScalars& scalarsOf(Position<W>& pos) {
  return pos;
}
template <int W>
inline NodeFacts& nodeFactsOf(Position<W>& pos) {
  return pos;
}

// Copies one of the parts (PositionScalars, NodeFacts) as one block of bytes, which keeps
// the record's copy in registers across make and unmake where member-wise assignment may
// leave it on the stack. The type, not field order, says what is copied; both parts are
// plain structs, so the position lays none of its own fields in their padding.
template <class Part>
inline void copyPart(Part& to, const Part& from) {
  static_assert(std::is_trivially_copyable_v<Part>);
  std::memcpy(&to, &from, sizeof(Part));
}

template <int W>
inline uint64_t pieceKey(PieceCode code, int square) {
  return zobrist<W>.pieceSquare[code][square];
}

template <int W>
inline void clearEnPassant(Position<W>& pos, uint64_t& hash) {
  if (pos.epSquare != 0) {
    hash ^= zobrist<W>.enPassantFile[geometry<W>.squareCoords[pos.epSquare].file];
    pos.epSquare = 0;
  }
}

// Clears `bits` of a colour's rights, keeping the hash in step.
template <int W>
inline void clearRights(Position<W>& pos, uint64_t& hash, int colour, int bits) {
  const int old = pos.castlingRights[colour];
  const int now = old & ~bits;
  hash ^= zobrist<W>.castling[colour][old] ^ zobrist<W>.castling[colour][now];
  pos.castlingRights[colour] = uint8_t(now);
}

// Rights bits lost when a piece leaves or is taken on `square`: the corners of `colour`.
template <int W>
inline int cornerBits(int colour, int square) {
  const int rowBase = colour == WHITE ? 7 * W : 0;
  return square == rowBase ? 2 : square == rowBase + W - 1 ? 1 : 0;
}

// Whether the mover's king is attacked once the move (no castling) stands. `cheap` says
// that only a line through the vacated square can have opened onto it (see makeMove).
// A board-only make leaves the square sets as they were before the move: the squares it
// changed are those of the undo record, all of them empty now but the target, and the test
// reads the sets so amended.
template <int W, MakeScope M>
inline bool leavesKingAttacked(const Position<W>& pos, const UndoRecord& undo, int side, int to, bool cheap) {
  const int king = pos.kingSquare[side];
  SquareBits<W> occupied = pos.occupied[WHITE] | pos.occupied[BLACK], gone = 0;
  if constexpr (M == MakeScope::BOARD) {
    for (int i = 0; i < undo.changeCount; ++i) gone |= squareBit<W>(undo.changes[i].square);
    occupied = (occupied & ~gone) | squareBit<W>(to);
  }
  // A move that is not cheap takes the whole test, as one from the king's own square does.
  const int direction = cheap ? geometry<W>.lineDirection[king][undo.changes[0].square] : SAME_SQUARE;
  if (direction == NO_LINE) return false;
  if (direction == SAME_SQUARE) return isAttacked(king, pos, side, occupied, gone);
  return rayAttacks(pos, occupied, king, direction, side);
}

// What a make keeps up to date besides the board, the king squares and the undo record's
// changes, which every scope writes: with scope FULL the hash, the square sets, the piece
// list, the material sums, the castling rights, the clock and the en-passant square; with
// scope BOARD none of it (see MakeScope), and every member below is then empty. makeIn
// and unmakeIn call them beside their board writes, so these members are all the scopes
// differ in. Keeper holds what does not depend on the side that moves, and all that unmake
// needs; SideKeeper adds the rest of make's.
template <int W, MakeScope M>
struct Keeper {
  static constexpr bool KEEPS = M == MakeScope::FULL;
  Position<W>& pos;

  [[gnu::always_inline]] void save(UndoRecord& undo) const {
    if constexpr (KEEPS) {
      copyPart(undo.scalars, scalarsOf(pos));
      static_assert(sizeof pos.occupied <= sizeof undo.occupied);
      std::memcpy(undo.occupied, pos.occupied, sizeof pos.occupied);
    }
  }
  // A full history keeps its keys and takes no more: only repetitions that far into a game
  // go unseen.
  [[gnu::always_inline]] void pushHistory() {
    if constexpr (KEEPS)
      if (pos.historyCount < HISTORY_CAPACITY) pos.history[pos.historyCount++] = pos.hash;
  }
  [[gnu::always_inline]] void listRemove(int square) {
    if constexpr (KEEPS) removeFromPieceList(pos, square);
  }
  [[gnu::always_inline]] void listAppend(int square) {
    if constexpr (KEEPS) appendToPieceList(pos, square);
  }
  [[gnu::always_inline]] void clockReset() {
    if constexpr (KEEPS) pos.halfmoveClock = 0;
  }

  // Unmake: the scalars, the node facts and the occupied sets as they were before the move.
  [[gnu::always_inline]] void restore(const UndoRecord& undo) {
    if constexpr (KEEPS) {
      copyPart(scalarsOf(pos), undo.scalars);
      copyPart(nodeFactsOf(pos), undo.facts);
      std::memcpy(pos.occupied, undo.occupied, sizeof pos.occupied);
    }
  }
  // Unmake of a short-path move of piece p from `from` to `to`: replayed backwards, a full
  // make's changes (a quiet move's) would append `from` and remove `to`, which leaves `from`
  // in the slot `to` had, so `from` takes that slot directly.
  [[gnu::always_inline]] void movedBack(int from, PieceCode p, int to) {
    if constexpr (KEEPS) {
      const int slot = pos.pieceIndex[to];
      pos.pieceList[slot] = from;
      pos.pieceIndex[from] = slot;
      pos.pieces[pieceSetOf(p)] ^= squareBit<W>(from) | squareBit<W>(to);
    }
  }
  // What the target of a short-path move held before it, given the code the record holds:
  // nothing after a full make, whose short path takes quiet moves only; after a board-only
  // make, the record's code, which may be a plain capture's victim.
  [[gnu::always_inline]] PieceCode shortPathTargetBefore(PieceCode recorded) const {
    return KEEPS ? PieceCode(0) : recorded;
  }
  // Unmake of one recorded change, before the board takes it back: `square` goes back to
  // `old` from what it holds now. The squares of the changes are distinct; an empty code's
  // set is the spare entry.
  [[gnu::always_inline]] void changedBack(int square, PieceCode old) {
    if constexpr (KEEPS) {
      pos.pieces[pieceSetOf(pos.board[square])] ^= squareBit<W>(square);
      pos.pieces[pieceSetOf(old)] ^= squareBit<W>(square);
      if ((pos.board[square] != 0) != (old != 0)) {
        if (old != 0)
          appendToPieceList(pos, square);
        else
          removeFromPieceList(pos, square);
      }
    }
  }
};

// The members of make that depend on the side S that moves.
template <int W, int S, MakeScope M>
struct SideKeeper : Keeper<W, M> {
  using Keeper<W, M>::KEEPS;
  using Keeper<W, M>::pos;
  static constexpr int SIGN = S == WHITE ? 1 : -1;
  // The key is built in a local and stored once (store): board writes would otherwise
  // force it back to memory after every change.
  uint64_t hash;

  // The new position: nothing known about it yet but that the mover will not stand in check
  // once the move is accepted; the other side to move; no en-passant square; the rights a
  // rook leaving its corner takes along.
  [[gnu::always_inline]] void begin(UndoRecord& undo, int kind, int from) {
    if constexpr (KEEPS) {
      copyPart(undo.facts, nodeFactsOf(pos));
      copyPart(nodeFactsOf(pos), NODE_FACTS_UNKNOWN);
      pos.opponentSafe = 1;
      pos.sideToMove = uint8_t(S ^ 1);
      clearEnPassant(pos, hash);
      if (kind == ROOK && pos.castlingRights[S] != 0) [[unlikely]]
        clearRights(pos, hash, S, cornerBits<W>(S, from));
    }
  }
  [[gnu::always_inline]] void kingMoved() {
    if constexpr (KEEPS)
      if (pos.castlingRights[S] != 0) clearRights(pos, hash, S, 3);
  }
  // The mover's piece p leaves `from`; it arrives as `placed` on `to`.
  [[gnu::always_inline]] void moved(PieceCode p, int from, PieceCode placed, int to) {
    if constexpr (KEEPS) {
      hash ^= pieceKey<W>(p, from) ^ pieceKey<W>(placed, to);
      pos.occupied[S] ^= squareBit<W>(from) | squareBit<W>(to);
      if (placed == p) {
        pos.pieces[pieceSetOf(p)] ^= squareBit<W>(from) | squareBit<W>(to);
      } else {
        pos.pieces[pieceSetOf(p)] ^= squareBit<W>(from);
        pos.pieces[pieceSetOf(placed)] ^= squareBit<W>(to);
      }
    }
  }
  // An enemy piece (or nothing, for a promotion without capture) is taken on `square`.
  [[gnu::always_inline]] void taken(PieceCode victim, int square) {
    if constexpr (KEEPS) {
      hash ^= pieceKey<W>(victim, square);
      pos.pieces[pieceSetOf(victim)] ^= squareBit<W>(square);  // the empty code's set is a spare
      if (victim == 0) return;
      pos.occupied[S ^ 1] ^= squareBit<W>(square);
      const int v = pieceValue[kindOf(victim)];
      pos.material += SIGN * v;
      if (kindOf(victim) != PAWN) pos.pieceMaterial -= v;
      if (pos.castlingRights[S ^ 1] != 0) {
        const int bits = cornerBits<W>(S ^ 1, square);
        if (bits != 0) clearRights(pos, hash, S ^ 1, bits);
      }
    }
  }
  [[gnu::always_inline]] void promoted(int kind) {
    if constexpr (KEEPS) {
      pos.material += SIGN * (pieceValue[kind] - pieceValue[PAWN]);
      pos.pieceMaterial += pieceValue[kind];
    }
  }
  // The clock after a move of a pawn from `from` to `to` (and the en-passant square after a
  // double push), or of another piece.
  [[gnu::always_inline]] void clockAfter(int kind, int from, int to) {
    if constexpr (KEEPS) {
      if (kind != PAWN) return tickClock(pos.halfmoveClock);
      pos.halfmoveClock = 0;
      if ((S == WHITE ? from - to : to - from) == 2 * W) {
        pos.epSquare = (from + to) / 2;
        hash ^= zobrist<W>.enPassantFile[geometry<W>.squareCoords[to].file];
      }
    }
  }
  [[gnu::always_inline]] void store() {
    if constexpr (KEEPS) pos.hash = hash;
  }
};

// The null move: the other side to move, no en-passant square, the clock on. After a pass,
// the side to move is the one that was not to move, and the one that passed stands in check
// exactly as before.
template <int W>
bool pass(Position<W>& pos, UndoRecord& undo, uint64_t hash) {
  undo.changeCount = 0;
  undo.shortUnmake = false;
  copyPart(undo.facts, nodeFactsOf(pos));
  copyPart(nodeFactsOf(pos), NODE_FACTS_UNKNOWN);
  if (undo.facts.opponentSafe) pos.checkState = 0;
  pos.opponentSafe = int8_t(undo.facts.checkState == 0);
  pos.sideToMove ^= 1;
  clearEnPassant(pos, hash);
  tickClock(pos.halfmoveClock);
  pos.hash = hash;
  assert(positionIsConsistent(pos));
  return true;
}

// Takes back a move made with the same scope.
template <int W, MakeScope M>
void unmakeIn(Position<W>& pos, const UndoRecord& undo) {
  assert(undo.changeCount >= 0 && undo.changeCount <= 4);
  Keeper<W, M> keep{pos};
  keep.restore(undo);
  const SquareChange* c = undo.changes;
  if (undo.shortUnmake) {
    // changes[0] is (from, piece), changes[1] (to, what it held).
    keep.movedBack(c[0].square, c[0].oldCode, c[1].square);
    pos.board[c[0].square] = c[0].oldCode;
    pos.board[c[1].square] = keep.shortPathTargetBefore(c[1].oldCode);
    assert(positionIsConsistent(pos));
    return;
  }
  for (int i = 0; i < undo.changeCount; ++i) {
    const int square = undo.changes[i].square;
    const PieceCode old = undo.changes[i].oldCode;
    keep.changedBack(square, old);
    pos.board[square] = old;
    if (kindOf(old) == KING) pos.kingSquare[colourOf(old)] = square;
  }
  assert(positionIsConsistent(pos));
}

// A make for side S to move, S known when compiling: the colour's rows, corners and indices
// become constants. The scope M decides what is kept besides the board (see Keeper).
template <int W, int S, MakeScope M>
bool makeIn(Position<W>& pos, Move move, UndoRecord& undo) {
  using B = Board<W>;
  assert(pos.sideToMove == S);
  constexpr bool keeps = Keeper<W, M>::KEEPS;
  SideKeeper<W, S, M> keep{{pos}, pos.hash ^ zobrist<W>.blackToMove};
  keep.save(undo);
  if constexpr (keeps)
    if (move == 0) return pass(pos, undo, keep.hash);
  assert(move != 0);  // the null move needs the full make
  keep.pushHistory();

  const int from = B::from(move), to = B::to(move);
  assert(from < B::N && to < B::N && from != to);
  assert(B::promotion(move) == 0 || (B::promotion(move) >= KNIGHT && B::promotion(move) <= QUEEN));
  const PieceCode p = pos.board[from];
  const int kind = kindOf(p);
  assert(p != 0 && colourOf(p) == S);  // the mover's own piece
  // The moves that change two squares and nothing the scope keeps besides them take the
  // short path: every quiet move, and for a board-only make every plain move, whose victim
  // then only goes back to its square on unmake.
  const bool shortPath = keeps ? B::isQuiet(move) : B::isPlain(move);
  // The cheap legality test: a move of a piece other than the king that changes no square
  // but its own two (no en passant, no castling), made while the mover is not in check, can
  // expose its king only along a line through the vacated square, and only when an enemy
  // slider stands somewhere on that line. Decided before the board changes: every byte
  // written to the board could alias the king square and the lines. (A short-path move is
  // one of them: saying so spares its test.)
  const bool twoSquares = shortPath || (B::flags(move) & (FLAG_EN_PASSANT | FLAG_CASTLE)) == 0;
  const bool cheap = kind != KING && twoSquares && !sideToMoveInCheck(pos);
  if (cheap && pos.sliderLines == SLIDER_LINES_UNKNOWN) [[unlikely]]
    pos.sliderLines = sliderLines(pos);
  const bool cleared = cheap && (geometry<W>.lineBit[pos.kingSquare[S]][from] & pos.sliderLines) == 0;
  keep.begin(undo, kind, from);
  if (kind == KING) [[unlikely]] {
    keep.kingMoved();
    pos.kingSquare[S] = to;
  }

  if (shortPath) {
    const PieceCode victim = pos.board[to];  // empty but for a board-only make's capture
    pos.board[to] = p;
    pos.board[from] = 0;
    undo.changes[0] = {from, p};
    undo.changes[1] = {to, victim};
    undo.changeCount = 2;
    undo.shortUnmake = kind != KING;
    keep.moved(p, from, p, to);
    keep.listRemove(from);
    keep.listAppend(to);
    keep.clockAfter(kind, from, to);
  } else if (B::flags(move) & FLAG_CASTLE) {
    // The king and the rook start on their own squares, so the four squares are distinct.
    const auto [rookFrom, rookTo] = castlingRookSquares<W>(to);
    const PieceCode rook = pos.board[rookFrom];
    undo.changeCount = 0;
    undo.shortUnmake = false;
    record(undo, from, p);
    record(undo, to, 0);
    record(undo, rookFrom, rook);
    record(undo, rookTo, 0);
    pos.board[from] = 0;
    pos.board[rookFrom] = 0;
    pos.board[to] = p;
    pos.board[rookTo] = rook;
    keep.moved(p, from, p, to);
    keep.moved(rook, rookFrom, rook, rookTo);
    keep.listRemove(from);
    keep.listRemove(rookFrom);
    keep.listAppend(to);
    keep.listAppend(rookTo);
    keep.clockReset();
    keep.store();
    assert(!keeps || positionIsConsistent(pos));
    return true;  // generation found the path safe
  } else {
    // Captures (en passant included) and promotions.
    const int promotion = B::promotion(move);
    const PieceCode victim = pos.board[to];
    const PieceCode placed = promotion != 0 ? PieceCode((p & BLACK_BIT) | promotion) : p;
    keep.moved(p, from, placed, to);
    keep.taken(victim, to);
    if (promotion != 0) keep.promoted(promotion);
    undo.changes[0] = {from, p};
    undo.changes[1] = {to, victim};
    undo.changeCount = 2;
    undo.shortUnmake = false;
    keep.clockReset();
    if (B::flags(move) & FLAG_EN_PASSANT) {
      const int captured = enPassantVictimSquare<W>(from, to);
      const PieceCode pawn = pos.board[captured];
      record(undo, captured, pawn);
      keep.taken(pawn, captured);
      pos.board[captured] = 0;
      keep.listRemove(captured);
    }
    pos.board[to] = placed;
    pos.board[from] = 0;
    if (victim == 0) keep.listAppend(to);
    keep.listRemove(from);
  }
  keep.store();
  if (cleared) [[likely]] {
    assert(!keeps || positionIsConsistent(pos));
    return true;
  }
  if (leavesKingAttacked<W, M>(pos, undo, S, to, cheap)) {
    unmakeIn<W, M>(pos, undo);
    return false;
  }
  assert(!keeps || positionIsConsistent(pos));
  return true;
}

}  // namespace

// makeMove for side S to move; makeMove picks the instance.
template <int W, int S>
bool makeMoveAs(Position<W>& pos, Move move, UndoRecord& undo) {
  return makeIn<W, S, MakeScope::FULL>(pos, move, undo);
}

template <int W>
bool makeMove(Position<W>& pos, Move move, UndoRecord& undo) {
  return pos.sideToMove == WHITE ? makeMoveAs<W, WHITE>(pos, move, undo) : makeMoveAs<W, BLACK>(pos, move, undo);
}

template <int W>
void unmakeMove(Position<W>& pos, const UndoRecord& undo) {
  unmakeIn<W, MakeScope::FULL>(pos, undo);
}

template <int W, int S>
bool makeOnBoardAs(Position<W>& pos, Move move, UndoRecord& undo) {
  return makeIn<W, S, MakeScope::BOARD>(pos, move, undo);
}

template <int W>
void unmakeOnBoard(Position<W>& pos, const UndoRecord& undo) {
  unmakeIn<W, MakeScope::BOARD>(pos, undo);
}

template <int W>
bool isDraw(const Position<W>& pos) {
  if (pos.halfmoveClock >= 101) return true;
  if (pos.pieceCount <= 2) return true;
  // A capture, a pawn move or castling resets the clock and can never be undone, so no
  // position before the last of them comes back: only the last halfmoveClock keys count.
  const int oldest = std::max(0, pos.historyCount - int(pos.halfmoveClock));
  for (int i = pos.historyCount - 2; i >= oldest; i -= 2)
    if (pos.history[i] == pos.hash) return true;
  return false;
}

template bool makeMoveAs<8, WHITE>(Position<8>&, Move, UndoRecord&);
template bool makeMoveAs<8, BLACK>(Position<8>&, Move, UndoRecord&);
template bool makeMoveAs<10, WHITE>(Position<10>&, Move, UndoRecord&);
template bool makeMoveAs<10, BLACK>(Position<10>&, Move, UndoRecord&);
template bool makeOnBoardAs<8, WHITE>(Position<8>&, Move, UndoRecord&);
template bool makeOnBoardAs<8, BLACK>(Position<8>&, Move, UndoRecord&);
template bool makeOnBoardAs<10, WHITE>(Position<10>&, Move, UndoRecord&);
template bool makeOnBoardAs<10, BLACK>(Position<10>&, Move, UndoRecord&);
template bool makeMove<8>(Position<8>&, Move, UndoRecord&);
template bool makeMove<10>(Position<10>&, Move, UndoRecord&);
template void unmakeMove<8>(Position<8>&, const UndoRecord&);
template void unmakeMove<10>(Position<10>&, const UndoRecord&);
template void unmakeOnBoard<8>(Position<8>&, const UndoRecord&);
template void unmakeOnBoard<10>(Position<10>&, const UndoRecord&);
template bool isDraw<8>(const Position<8>&);
template bool isDraw<10>(const Position<10>&);

}  // namespace tessark
