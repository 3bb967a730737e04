#include "board/makemove.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/zobrist.h"

namespace tessark {

namespace {

inline void record(UndoRecord& undo, int square, PieceCode oldCode) {
  undo.changes[undo.changeCount++] = {square, oldCode};
}

// The halfmove clock counts up to 255 and stays there, so a long game never wraps past
// the fifty-move limit.
inline void tickClock(uint8_t& clock) {
  if (clock < 255) ++clock;
}

// The node facts of a position whose board has just changed: nothing known yet.
constexpr NodeFacts NODE_FACTS_UNKNOWN = {CHECK_UNKNOWN, 0, SLIDER_LINES_UNKNOWN, 0};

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

}  // namespace

// makeMove for side S to move, S known when compiling: the colour's rows, corners and
// indices become constants. makeMove picks the instance. With scope BOARD only the board,
// the king square and the undo record's changes are written (see MakeScope).
template <int W, int S, MakeScope M>
bool makeMoveAs(Position<W>& pos, Move move, UndoRecord& undo) {
  using B = Board<W>;
  constexpr bool full = M == MakeScope::FULL;
  const ZobristKeys<W>& z = zobrist<W>;
  assert(pos.sideToMove == S);
  if constexpr (full) {
    copyPart(undo.scalars, scalarsOf(pos));
    static_assert(sizeof pos.occupied <= sizeof undo.occupied);
    std::memcpy(undo.occupied, pos.occupied, sizeof pos.occupied);
  }
  // The key is built in a local and stored once: board writes would otherwise force it
  // back to memory after every change.
  uint64_t hash = pos.hash ^ z.blackToMove;

  if constexpr (full) {
    if (move == 0) {
      undo.changeCount = 0;
      undo.quiet = false;
      copyPart(undo.facts, nodeFactsOf(pos));
      copyPart(nodeFactsOf(pos), NODE_FACTS_UNKNOWN);
      // After a pass, the side to move is the one that was not to move, and the one that
      // passed stands in check exactly as before.
      if (undo.facts.opponentSafe) pos.checkState = 0;
      pos.opponentSafe = int8_t(undo.facts.checkState == 0);
      pos.sideToMove ^= 1;
      clearEnPassant(pos, hash);
      tickClock(pos.halfmoveClock);
      pos.hash = hash;
      assert(positionIsConsistent(pos));
      return true;
    }

    // A full history keeps its keys and takes no more: only repetitions that far into a
    // game go unseen.
    if (pos.historyCount < HISTORY_CAPACITY) pos.history[pos.historyCount++] = pos.hash;
  }
  assert(move != 0);

  constexpr int s = S;
  const int from = B::from(move), to = B::to(move);
  assert(from < B::N && to < B::N && from != to);
  assert(B::promotion(move) == 0 || (B::promotion(move) >= KNIGHT && B::promotion(move) <= QUEEN));
  const PieceCode p = pos.board[from];
  const int kind = kindOf(p);
  assert(p != 0 && colourOf(p) == s);  // the mover's own piece
  // The good-capture flag belongs to move ordering and changes nothing here. A board-only
  // make takes a plain capture the way it takes a quiet move, the victim aside: both write
  // the same two squares, and one path for both leaves nothing to mispredict between them.
  constexpr Move NOT_QUIET =
      Move(15) << B::promotionShift | Move((full ? FLAG_CAPTURE : 0) | FLAG_EN_PASSANT | FLAG_CASTLE) << B::flagShift;
  const bool quietPath = (move & NOT_QUIET) == 0;
  // A non-king move without en passant or castling, made while the mover is not in check,
  // can expose its king only along a line through the vacated square, and only when an
  // enemy slider stands somewhere on that line: that is all the legality test then looks at.
  // A move of the quiet path takes neither en passant nor castling: said so, the test of its
  // flags is the path's own test.
  const bool plain = quietPath || (B::flags(move) & (FLAG_EN_PASSANT | FLAG_CASTLE)) == 0;
  const bool cheap = kind != KING && plain && !sideToMoveInCheck(pos);
  if (cheap && pos.sliderLines == SLIDER_LINES_UNKNOWN) [[unlikely]]
    pos.sliderLines = sliderLines(pos);
  // Whether the cheap test clears the move, decided before the board changes: every byte
  // written to the board could alias the king square and the lines, which would then have
  // to be read again. A board-only make uses it; the full make keeps its test at the end,
  // with the lines from the record (the search's make is left as it was measured).
  const bool cleared = cheap && (geometry<W>.lineBit[pos.kingSquare[s]][from] & pos.sliderLines) == 0;
  if constexpr (full) {
    copyPart(undo.facts, nodeFactsOf(pos));
    copyPart(nodeFactsOf(pos), NODE_FACTS_UNKNOWN);
    pos.opponentSafe = 1;  // what the new position says once the move is accepted
    if (undo.facts.opponentSafe) pos.checkMove = move;
    pos.sideToMove = uint8_t(s ^ 1);
    clearEnPassant(pos, hash);
    if (kind == ROOK && pos.castlingRights[s] != 0) [[unlikely]]
      clearRights(pos, hash, s, cornerBits<W>(s, from));
  }
  if (kind == KING) [[unlikely]] {
    if constexpr (full)
      if (pos.castlingRights[s] != 0) clearRights(pos, hash, s, 3);
    pos.kingSquare[s] = to;
  }

  if (quietPath) {
    // Most moves: no capture (for the board-only make, none but a plain one), promotion,
    // castling or en passant.
    if constexpr (full) hash ^= pieceKey<W>(p, from) ^ pieceKey<W>(p, to);
    const PieceCode victim = full ? PieceCode(0) : pos.board[to];
    pos.board[to] = p;
    pos.board[from] = 0;
    undo.changes[0] = {from, p};
    undo.changes[1] = {to, victim};
    undo.changeCount = 2;
    undo.quiet = kind != KING;
    if constexpr (full) {
      pos.occupied[s] ^= squareBit<W>(from) | squareBit<W>(to);
      pos.pieces[pieceSetOf(p)] ^= squareBit<W>(from) | squareBit<W>(to);
      removeFromPieceList(pos, from);
      appendToPieceList(pos, to);
      if (kind == PAWN) {
        pos.halfmoveClock = 0;
        // A double push: the pawn went two rows forward.
        if ((s == WHITE ? from - to : to - from) == 2 * W) {
          pos.epSquare = (from + to) / 2;
          hash ^= z.enPassantFile[geometry<W>.squareCoords[to].file];
        }
      } else {
        tickClock(pos.halfmoveClock);
      }
    }
  } else if (B::flags(move) & FLAG_CASTLE) {
    const auto [rookFrom, rookTo] = castlingRookSquares<W>(to);
    const PieceCode rook = pos.board[rookFrom];
    undo.changeCount = 0;
    undo.quiet = false;
    record(undo, from, p);
    record(undo, to, 0);
    record(undo, rookFrom, rook);
    record(undo, rookTo, 0);
    if constexpr (full)
      hash ^= pieceKey<W>(p, from) ^ pieceKey<W>(p, to) ^ pieceKey<W>(rook, rookFrom) ^ pieceKey<W>(rook, rookTo);
    pos.board[from] = 0;
    pos.board[rookFrom] = 0;
    pos.board[to] = p;
    pos.board[rookTo] = rook;
    if constexpr (full) {
      // The four squares are distinct: the king and the rook start on their own squares.
      pos.occupied[s] ^= squareBit<W>(from) | squareBit<W>(to) | squareBit<W>(rookFrom) | squareBit<W>(rookTo);
      pos.pieces[pieceSetOf(p)] ^= squareBit<W>(from) | squareBit<W>(to);
      pos.pieces[pieceSetOf(rook)] ^= squareBit<W>(rookFrom) | squareBit<W>(rookTo);
      removeFromPieceList(pos, from);
      removeFromPieceList(pos, rookFrom);
      appendToPieceList(pos, to);
      appendToPieceList(pos, rookTo);
      pos.halfmoveClock = 0;
      pos.hash = hash;
      assert(positionIsConsistent(pos));
    }
    return true;
  } else {
    // Captures (en passant included) and promotions.
    const int promotion = B::promotion(move);
    const int sign = s == WHITE ? 1 : -1;
    const PieceCode victim = pos.board[to];
    if constexpr (full) {
      hash ^= pieceKey<W>(p, from) ^ pieceKey<W>(victim, to);
      pos.occupied[s] ^= squareBit<W>(from) | squareBit<W>(to);
      // An empty target goes to the spare entry.
      pos.pieces[pieceSetOf(p)] ^= squareBit<W>(from);
      pos.pieces[pieceSetOf(victim)] ^= squareBit<W>(to);
      if (victim != 0) {
        pos.occupied[s ^ 1] ^= squareBit<W>(to);
        const int v = pieceValue[kindOf(victim)];
        pos.material += sign * v;
        if (kindOf(victim) != PAWN) pos.pieceMaterial -= v;
        const int colour = colourOf(victim);
        if (pos.castlingRights[colour] != 0) {
          const int bits = cornerBits<W>(colour, to);
          if (bits != 0) clearRights(pos, hash, colour, bits);
        }
      }
      if (promotion != 0) {
        pos.material += sign * (pieceValue[promotion] - pieceValue[PAWN]);
        pos.pieceMaterial += pieceValue[promotion];
      }
    }
    undo.changes[0] = {from, p};
    undo.changes[1] = {to, victim};
    undo.changeCount = 2;
    undo.quiet = false;
    if constexpr (full) pos.halfmoveClock = 0;
    if (B::flags(move) & FLAG_EN_PASSANT) {
      const int captured = enPassantVictimSquare<W>(from, to);
      const PieceCode pawn = pos.board[captured];
      record(undo, captured, pawn);
      if constexpr (full) hash ^= pieceKey<W>(pawn, captured);
      pos.board[captured] = 0;
      if constexpr (full) {
        pos.occupied[s ^ 1] ^= squareBit<W>(captured);
        pos.pieces[pieceSetOf(pawn)] ^= squareBit<W>(captured);
        removeFromPieceList(pos, captured);
        pos.material += sign * pieceValue[PAWN];
      }
    }
    const PieceCode placed = promotion != 0 ? PieceCode((p & BLACK_BIT) | promotion) : p;
    pos.board[to] = placed;
    if constexpr (full) {
      hash ^= pieceKey<W>(placed, to);
      pos.pieces[pieceSetOf(placed)] ^= squareBit<W>(to);
    }
    pos.board[from] = 0;
    if constexpr (full) {
      if (victim == 0) appendToPieceList(pos, to);
      removeFromPieceList(pos, from);
    }
  }
  if constexpr (full) pos.hash = hash;

  if (full ? cheap && (geometry<W>.lineBit[pos.kingSquare[s]][from] & undo.facts.sliderLines) == 0 : cleared)
      [[likely]] {
    assert(!full || positionIsConsistent(pos));
    return true;
  }
  if (leavesKingAttacked<W, M>(pos, undo, s, to, cheap)) {
    unmakeMove<W, M>(pos, undo);
    return false;
  }
  assert(!full || positionIsConsistent(pos));
  return true;
}

template <int W>
bool makeMove(Position<W>& pos, Move move, UndoRecord& undo) {
  return pos.sideToMove == WHITE ? makeMoveAs<W, WHITE>(pos, move, undo) : makeMoveAs<W, BLACK>(pos, move, undo);
}

template <int W, MakeScope M>
void unmakeMove(Position<W>& pos, const UndoRecord& undo) {
  constexpr bool full = M == MakeScope::FULL;
  assert(undo.changeCount >= 0 && undo.changeCount <= 4);
  if constexpr (full) {
    copyPart(scalarsOf(pos), undo.scalars);
    copyPart(nodeFactsOf(pos), undo.facts);
    std::memcpy(pos.occupied, undo.occupied, sizeof pos.occupied);
  }
  const SquareChange* c = undo.changes;
  if (undo.quiet) {
    // (from, piece) then (to, empty): replayed backwards, `from` is appended and `to`
    // removed, which leaves `from` in the slot `to` had. Done so directly. (After a
    // board-only make `to` may have held a victim, which goes back.)
    if constexpr (full) {
      const int slot = pos.pieceIndex[c[1].square];
      pos.pieceList[slot] = c[0].square;
      pos.pieceIndex[c[0].square] = slot;
      pos.pieces[pieceSetOf(c[0].oldCode)] ^= squareBit<W>(c[0].square) | squareBit<W>(c[1].square);
    }
    pos.board[c[0].square] = c[0].oldCode;
    pos.board[c[1].square] = full ? PieceCode(0) : c[1].oldCode;
    assert(positionIsConsistent(pos));
    return;
  }
  for (int i = 0; i < undo.changeCount; ++i) {
    const int square = undo.changes[i].square;
    const PieceCode old = undo.changes[i].oldCode;
    if constexpr (full) {
      // The squares of the changes are distinct; empty ones touch the spare entry.
      pos.pieces[pieceSetOf(pos.board[square])] ^= squareBit<W>(square);
      pos.pieces[pieceSetOf(old)] ^= squareBit<W>(square);
      if ((pos.board[square] != 0) != (old != 0)) {
        if (old != 0)
          appendToPieceList(pos, square);
        else
          removeFromPieceList(pos, square);
      }
    }
    pos.board[square] = old;
    if (kindOf(old) == KING) pos.kingSquare[colourOf(old)] = square;
  }
  assert(positionIsConsistent(pos));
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
template bool makeMoveAs<8, WHITE, MakeScope::BOARD>(Position<8>&, Move, UndoRecord&);
template bool makeMoveAs<8, BLACK, MakeScope::BOARD>(Position<8>&, Move, UndoRecord&);
template bool makeMoveAs<10, WHITE, MakeScope::BOARD>(Position<10>&, Move, UndoRecord&);
template bool makeMoveAs<10, BLACK, MakeScope::BOARD>(Position<10>&, Move, UndoRecord&);
template bool makeMove<8>(Position<8>&, Move, UndoRecord&);
template bool makeMove<10>(Position<10>&, Move, UndoRecord&);
template void unmakeMove<8>(Position<8>&, const UndoRecord&);
template void unmakeMove<10>(Position<10>&, const UndoRecord&);
template void unmakeMove<8, MakeScope::BOARD>(Position<8>&, const UndoRecord&);
template void unmakeMove<10, MakeScope::BOARD>(Position<10>&, const UndoRecord&);
template bool isDraw<8>(const Position<8>&);
template bool isDraw<10>(const Position<10>&);

}  // namespace tessark
