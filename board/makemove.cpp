#include "board/makemove.h"

#include "board/attack.h"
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

template <int W>
inline void clearEnPassant(Position<W>& pos) {
  if (pos.epSquare != 0) {
    pos.hash ^= zobrist<W>.enPassantFile[geometry<W>.squareCoords[pos.epSquare].file];
    pos.epSquare = 0;
  }
}

// Clears `bits` of a colour's rights, keeping the hash in step.
template <int W>
inline void clearRights(Position<W>& pos, int colour, int bits) {
  const int old = pos.castlingRights[colour];
  const int now = old & ~bits;
  pos.hash ^= zobrist<W>.castling[colour][old] ^ zobrist<W>.castling[colour][now];
  pos.castlingRights[colour] = uint8_t(now);
}

// Rights bits lost when a piece leaves or is taken on `square`: the corners of `colour`.
template <int W>
inline int cornerBits(int colour, int square) {
  const int rowBase = colour == WHITE ? 7 * W : 0;
  return square == rowBase ? 2 : square == rowBase + W - 1 ? 1 : 0;
}

template <int W>
inline void passTurn(Position<W>& pos) {
  pos.hash ^= zobrist<W>.blackToMove;
  pos.sideToMove ^= 1;
}

}  // namespace

template <int W>
bool makeMove(Position<W>& pos, Move move, UndoRecord& undo) {
  using B = Board<W>;
  const ZobristKeys<W>& z = zobrist<W>;
  undo.hash = pos.hash;
  undo.epSquare = pos.epSquare;
  undo.sideToMove = pos.sideToMove;
  undo.halfmoveClock = pos.halfmoveClock;
  undo.castlingRights[0] = pos.castlingRights[0];
  undo.castlingRights[1] = pos.castlingRights[1];
  undo.material = pos.material;
  undo.pieceMaterial = pos.pieceMaterial;
  undo.historyCount = pos.historyCount;
  undo.changeCount = 0;

  if (move == 0) {
    passTurn(pos);
    clearEnPassant(pos);
    tickClock(pos.halfmoveClock);
    return true;
  }

  // A full history keeps its keys and takes no more: only repetitions that far into a
  // game go unseen.
  if (pos.historyCount < HISTORY_CAPACITY) pos.history[pos.historyCount++] = pos.hash;

  const int s = pos.sideToMove;
  const int from = B::from(move), to = B::to(move);
  const uint32_t flags = B::flags(move);
  const int promotion = B::promotion(move);
  const PieceCode p = pos.board[from];
  const int kind = kindOf(p);
  const int sign = s == WHITE ? 1 : -1;

  if (kind == ROOK && pos.castlingRights[colourOf(p)] != 0)
    clearRights(pos, colourOf(p), cornerBits<W>(colourOf(p), from));
  if (kind == KING) {
    if (pos.castlingRights[s] != 0) clearRights(pos, s, 3);
    pos.kingSquare[s] = to;
  }

  if (flags & FLAG_CASTLE) {
    const int rowBase = to - geometry<W>.squareCoords[to].file;
    const int toFile = to - rowBase;
    const int rookFrom = rowBase + (toFile < W / 2 ? 0 : W - 1);
    const int rookTo = rowBase + (toFile < W / 2 ? toFile + 1 : toFile - 1);
    const PieceCode rook = pos.board[rookFrom];
    record(undo, from, p);
    record(undo, to, 0);
    record(undo, rookFrom, rook);
    record(undo, rookTo, 0);
    pos.hash ^= z.pieceSquare[p][from] ^ z.pieceSquare[p][to] ^ z.pieceSquare[rook][rookFrom] ^
                z.pieceSquare[rook][rookTo];
    pos.board[from] = 0;
    pos.board[rookFrom] = 0;
    pos.board[to] = p;
    pos.board[rookTo] = rook;
    removeFromPieceList(pos, from);
    removeFromPieceList(pos, rookFrom);
    appendToPieceList(pos, to);
    appendToPieceList(pos, rookTo);
    passTurn(pos);
    clearEnPassant(pos);
    pos.halfmoveClock = 0;
    return true;
  }

  if (!(flags & FLAG_CAPTURE) && promotion == 0) {
    pos.hash ^= z.pieceSquare[p][from] ^ z.pieceSquare[p][to];
    record(undo, from, p);
    record(undo, to, 0);
    passTurn(pos);
    pos.board[to] = p;
    pos.board[from] = 0;
    removeFromPieceList(pos, from);
    appendToPieceList(pos, to);
    clearEnPassant(pos);
    if (kind == PAWN) {
      pos.halfmoveClock = 0;
      const int fromRow = geometry<W>.squareCoords[from].row;
      const int toRow = geometry<W>.squareCoords[to].row;
      if (fromRow - toRow > 1 || toRow - fromRow > 1) {
        const int passed = to + (fromRow >= 4 ? W : -W);
        pos.epSquare = passed;
        pos.hash ^= z.enPassantFile[geometry<W>.squareCoords[to].file];
      }
    } else {
      tickClock(pos.halfmoveClock);
    }
  } else {
    const PieceCode victim = pos.board[to];
    pos.hash ^= z.pieceSquare[p][from] ^ z.pieceSquare[victim][to];
    if (victim != 0) {
      const int v = pieceValue[kindOf(victim)];
      pos.material += sign * v;
      if (kindOf(victim) != PAWN) pos.pieceMaterial -= v;
      const int colour = colourOf(victim);
      if (pos.castlingRights[colour] != 0) {
        const int bits = cornerBits<W>(colour, to);
        if (bits != 0) clearRights(pos, colour, bits);
      }
    }
    if (promotion != 0) {
      pos.material += sign * (pieceValue[promotion] - pieceValue[PAWN]);
      pos.pieceMaterial += pieceValue[promotion];
    }
    record(undo, from, p);
    record(undo, to, victim);
    clearEnPassant(pos);
    pos.halfmoveClock = 0;
    if (flags & FLAG_EN_PASSANT) {
      const int captured = from - geometry<W>.squareCoords[from].file + geometry<W>.squareCoords[to].file;
      const PieceCode pawn = pos.board[captured];
      record(undo, captured, pawn);
      pos.hash ^= z.pieceSquare[pawn][captured];
      pos.board[captured] = 0;
      removeFromPieceList(pos, captured);
      pos.material += sign * pieceValue[PAWN];
    }
    passTurn(pos);
    const PieceCode placed = promotion != 0 ? PieceCode((p & BLACK_BIT) | promotion) : p;
    pos.board[to] = placed;
    pos.hash ^= z.pieceSquare[placed][to];
    pos.board[from] = 0;
    if (victim == 0) appendToPieceList(pos, to);
    removeFromPieceList(pos, from);
  }

  if (isAttacked<W>(pos.kingSquare[s], pos, s)) {
    unmakeMove(pos, undo);
    return false;
  }
  return true;
}

template <int W>
void unmakeMove(Position<W>& pos, const UndoRecord& undo) {
  pos.hash = undo.hash;
  pos.epSquare = undo.epSquare;
  pos.sideToMove = undo.sideToMove;
  pos.halfmoveClock = undo.halfmoveClock;
  pos.castlingRights[0] = undo.castlingRights[0];
  pos.castlingRights[1] = undo.castlingRights[1];
  pos.material = undo.material;
  pos.pieceMaterial = undo.pieceMaterial;
  pos.historyCount = undo.historyCount;
  for (int i = 0; i < undo.changeCount; ++i) {
    const int square = undo.changes[i].square;
    const PieceCode old = undo.changes[i].oldCode;
    if ((pos.board[square] != 0) != (old != 0)) {
      if (old != 0)
        appendToPieceList(pos, square);
      else
        removeFromPieceList(pos, square);
    }
    pos.board[square] = old;
    if (kindOf(old) == KING) pos.kingSquare[colourOf(old)] = square;
  }
}

template <int W>
bool isDraw(const Position<W>& pos) {
  if (pos.halfmoveClock >= 101) return true;
  if (pos.pieceCount <= 2) return true;
  for (int i = pos.historyCount - 2; i >= 0; i -= 2)
    if (pos.history[i] == pos.hash) return true;
  return false;
}

template bool makeMove<8>(Position<8>&, Move, UndoRecord&);
template bool makeMove<10>(Position<10>&, Move, UndoRecord&);
template void unmakeMove<8>(Position<8>&, const UndoRecord&);
template void unmakeMove<10>(Position<10>&, const UndoRecord&);
template bool isDraw<8>(const Position<8>&);
template bool isDraw<10>(const Position<10>&);

}  // namespace tessark
