// Pseudo-legal move generation; whether a move leaves the own king attacked is left to
// makeMove. Two generators list the same moves:
//  - generateMoves, in the fixed, reproducible order the root's move list starts from: the
//    pieces in piece-list order (pawns: captures left then right, push, double push; other
//    kinds: their movement table's walk), then castling king side before queen side;
//  - generateMovesByKind, for callers that want the moves but not that order (every node
//    of the search orders its list by the whole move word; perft's last ply counts them):
//    the pawns that neither promote nor may take en passant all at once from the occupied
//    sets, then the knights, bishops, rooks, archbishops, chancellors and queens kind by
//    kind, each piece's targets from the attack layer, then the other pawns one by one, the
//    king and castling. Runs of pieces of one kind keep the branches of generation
//    predictable from one node to the next.
// Both note in the position what they find out about its king on their way: its slider lines
// (Position::sliderLines), which makeMove's legality test reads, and, when castling is to be
// tested, whether it stands in check (sideToMoveInCheck). So they take the position to write.
#pragma once

#include "board/position.h"
#include "board/squarebits.h"
#include "board/types.h"

namespace tessark {

// Writes the pseudo-legal moves of the side to move into out (room for
// MOVE_LIST_CAPACITY moves) and returns their number. A position with more moves than
// that keeps the first MOVE_LIST_CAPACITY of them. Entries past the returned number, within
// that room, may be overwritten with candidates that did not count.
template <int W>
int generateMoves(Position<W>& pos, Move* out);

// generateMoves when the caller knows that s is the side to move.
template <int W, int s>
int generateMovesAs(Position<W>& pos, Move* out);

// The moves of generateMoves that are not quiet (captures, en passant, promotions and
// castling), in the order generateMoves gives them.
template <int W>
int generateTacticalMoves(Position<W>& pos, Move* out);

// The moves of generateMoves and of generateTacticalMoves (the quiescence search's moves),
// kind by kind (see above).
template <int W>
int generateMovesByKind(Position<W>& pos, Move* out);
template <int W>
int generateTacticalMovesByKind(Position<W>& pos, Move* out);

}  // namespace tessark
