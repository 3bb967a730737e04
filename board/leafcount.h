// Perft's last ply, counted fast. Its moves are generated kind by kind, with a few facts
// about them noted on the way; each is made on the board only and taken back; and the piece
// list is then brought to the order that making and taking back every move in full, in
// generation order, would have left (the order decides what later generation does, see
// Position). This header holds all of it: the facts generation notes (movegen.cpp fills them
// in), the board-only make (makemove.cpp) and the count itself (leafcount.cpp). Nothing
// outside needs to know how the list order is kept.
#pragma once

#include <cstdint>

#include "board/makemove.h"
#include "board/position.h"
#include "board/squarebits.h"
#include "board/types.h"

namespace tessark {

// What generation kind by kind can tell about the moves it wrote, noted on its way at the
// cost of a few instructions a piece instead of a pass over the moves afterwards.
template <int W>
struct KindMoveFacts {
  // The piece-list slots (pieceIndex) of the pieces that have a move, castling left out.
  SquareBits<W> moverSlots;
  // False when surely none of the moves before the castling moves is special (promotes or
  // takes en passant).
  bool mayBeSpecial;
  // How many moves at the end of the list are castling moves.
  int castlingCount;
  // How many moves at the start of the list are plain moves of pieces other than the king
  // (pawns that neither promote nor take en passant, and the kinds that move by their
  // attacks).
  int plainCount;
};

// generateMovesByKind for side s to move, which also fills in facts. Returns -1, with out
// holding nothing of use, for a position whose moves might not all fit: which ones
// generateMoves keeps then depends on its order.
template <int W, int s>
int generateMovesByKindAs(Position<W>& pos, Move* out, KindMoveFacts<W>& facts);

// The board-only make, for a caller that makes a move only to count it and takes it straight
// back: it keeps the board and the king squares up to date, all that the legality test
// reads, and refuses the move as makeMove does. The hash, the scalars, the node facts, the
// history, the piece list and the square sets keep their values from before the move, so the
// position between make and unmake is not a consistent one: nothing but unmakeOnBoard may
// look at it, and the legality test reads the board only. Not for the null move.
template <int W, int S>
bool makeOnBoardAs(Position<W>& pos, Move move, UndoRecord& undo);
template <int W>
void unmakeOnBoard(Position<W>& pos, const UndoRecord& undo);

// The legal moves of side S to move (perft of depth 1). Afterwards the position is the one
// it started from, its piece list in the order that making and taking back each move in full
// in generation order leaves it.
template <int W, int S>
uint64_t countLeaves(Position<W>& pos);

}  // namespace tessark
