// Make and unmake. makeMove plays a generated move (or the null move, the word 0),
// keeping the hash, material sums, piece list and king squares up to date through a few
// small helpers, pushes the previous key onto the game history, and takes the move back
// itself when it leaves the mover's king attacked (then it returns false). unmakeMove
// restores the scalars and the occupied sets from the undo record and replays the
// recorded square changes, in the order they were recorded, back onto the board, which
// rebuilds the piece list, the sets of each code's pieces and the king squares (a move made
// on make's short path by a piece other than the king takes a shortcut to the same result:
// UndoRecord::shortUnmake).
//
// The legality test is exact but mostly cheap: when the mover was not in check (known once
// per position, see sideToMoveInCheck) and moves a piece other than the king without en
// passant, only a line through the vacated square can open onto the king, so at most one
// ray from the king is looked at, and only when an enemy slider stands somewhere on that
// line (Position::sliderLines, noted by move generation).
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "board/zobrist.h"

namespace tessark {

struct SquareChange {
  int32_t square;
  PieceCode oldCode;
};

// What unmakeMove needs to take a move back: the position's scalars and node facts before
// the move, and the squares the move changed with what they held.
struct UndoRecord {
  PositionScalars scalars;
  int32_t changeCount;
  SquareChange changes[4];
  NodeFacts facts;
  // Position::occupied before the move, as bytes: room for the sets of the widest board.
  alignas(16) unsigned char occupied[2 * sizeof(SquareBits<10>)];
  // A move of a piece other than the king made on make's short path (a quiet move, or with
  // a board-only make, see board/leafcount.h, any plain move): changes[0] is (from, piece)
  // and changes[1] is (to, what it held), which unmake restores with one slot replacement.
  bool shortUnmake;
};

// The only two operations on the piece list; see Position for what its order decides.
template <int W>
inline void appendToPieceList(Position<W>& pos, int square) {
  pos.pieceList[pos.pieceCount] = square;
  pos.pieceIndex[square] = pos.pieceCount;
  ++pos.pieceCount;
}

// Moves the square in the last slot into the removed square's slot.
template <int W>
inline void removeFromPieceList(Position<W>& pos, int square) {
  const int slot = pos.pieceIndex[square];
  const int last = pos.pieceList[--pos.pieceCount];
  pos.pieceList[slot] = last;
  pos.pieceIndex[last] = slot;
}

template <int W>
bool makeMove(Position<W>& pos, Move move, UndoRecord& undo);

// makeMove when the caller knows that S is the side to move.
template <int W, int S>
bool makeMoveAs(Position<W>& pos, Move move, UndoRecord& undo);

// Takes back a move makeMove made.
template <int W>
void unmakeMove(Position<W>& pos, const UndoRecord& undo);

// The key the position will have after `move`, as far as it is cheap to tell: the side to
// move and the mover and victim on their squares. It is the exact key of most moves, those
// that change no castling right or en-passant square and promote nothing, and serves to
// load the child's table slot before the move is made; the slot of a near key is merely a
// wasted load.
template <int W>
[[gnu::always_inline]] inline uint64_t keyAfter(const Position<W>& pos, Move move) {
  using B = Board<W>;
  const ZobristKeys<W>& z = zobrist<W>;
  const int from = B::from(move), to = B::to(move);
  const PieceCode mover = pos.board[from];
  return pos.hash ^ z.blackToMove ^ z.pieceSquare[mover][from] ^ z.pieceSquare[mover][to] ^
         z.pieceSquare[pos.board[to]][to];
}

// Fifty-move rule (more than 100 plies), bare kings, or a repetition of any earlier
// position of the game with the same side to move.
template <int W>
bool isDraw(const Position<W>& pos);

}  // namespace tessark
