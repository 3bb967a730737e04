// How a game stands by the rules: over by mate or stalemate, drawn by the fifty-move rule,
// by threefold repetition or because no mate can come any more, or going on. This is what
// an interface is told; the search keeps its own, quicker draw test (isDraw).
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tessark {

enum class GameEnd { NONE, CHECKMATE, STALEMATE, FIFTY_MOVES, REPETITION, DEAD_POSITION };

// The words an interface shows for each ("" while the game goes on).
const char* gameEndText(GameEnd end);

// The game's standing in the position, with the legal moves written to `moves` (room for
// MOVE_LIST_CAPACITY) and their number to `count`, and whether the side to move is in check
// to `check`. The position is left exactly as it was, piece-list order included.
template <int W>
GameEnd gameEnd(Position<W>& pos, Move* moves, int& count, bool& check);

// No pawn, rook, queen or compound piece left, and either at most one minor piece or only
// bishops, all on squares of one colour: no sequence of legal moves can end in mate.
template <int W>
bool isDeadPosition(const Position<W>& pos);

// The third occurrence of the position since the last set-up, positions being the same when
// the same side is to move with the same pieces on the same squares, the same castling
// rights and the same en-passant captures; an en-passant square that no pawn can take on
// counts as none.
template <int W>
bool isThreefoldRepetition(const Position<W>& pos);

}  // namespace tessark
