// The legal move list: the generated moves that makeMove accepts, in generation order, and
// the make-and-unmake loop that it and perft share.
#pragma once

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/types.h"

namespace tessark {

// Writes the legal moves of the side to move into out (room for MOVE_LIST_CAPACITY moves)
// and returns their number. Making and taking back each move reorders the piece list, as
// every make and unmake does; nothing else of the position changes.
template <int W>
int legalMoves(Position<W>& pos, Move* out);

// Calls visit(move) for each of moves[0 .. count) that makeMove accepts, while that move
// stands on the board, and takes it back afterwards. S is the side to move.
template <int W, int S, class Visit>
inline void forEachAccepted(Position<W>& pos, const Move* moves, int count, Visit&& visit) {
  UndoRecord undo;
  for (int i = 0; i < count; ++i) {
    if (!makeMoveAs<W, S>(pos, moves[i], undo)) continue;
    visit(moves[i]);
    unmakeMove(pos, undo);
  }
}

// The same for every generated move. Each call keeps its own move buffer and undo record.
template <int W, int S, class Visit>
inline void forEachLegalMoveAs(Position<W>& pos, Visit&& visit) {
  Move moves[MOVE_LIST_CAPACITY];
  const int count = generateMovesAs<W, S>(pos, moves);
  forEachAccepted<W, S>(pos, moves, count, visit);
}

}  // namespace tessark
