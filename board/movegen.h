// Pseudo-legal move generation in a fixed, reproducible order: the pieces in piece-list
// order (pawns: captures left then right, push, double push; other kinds: their table
// walk), then castling king side before queen side. Whether a move leaves the own king
// attacked is left to makeMove. The root's move list starts from this order; every other
// node of the search orders its moves by the whole move word, whatever order they come in.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tessark {

// Writes the pseudo-legal moves of the side to move into out (room for
// MOVE_LIST_CAPACITY moves) and returns their number. A position with more moves than
// that keeps the first MOVE_LIST_CAPACITY of them. Entries past the returned number, within
// that room, may be overwritten with candidates that did not count.
template <int W>
int generateMoves(const Position<W>& pos, Move* out);

// The moves of generateMoves that are not quiet (captures, en passant, promotions and
// castling), in the order generateMoves gives them: the quiescence search's moves.
template <int W>
int generateTacticalMoves(const Position<W>& pos, Move* out);

// The moves of generateMoves and of generateTacticalMoves, in another order: kind by kind
// (pawns, knights, bishops, rooks, archbishops, chancellors, queens, the king, castling),
// the pieces of each kind in piece-list order. For a caller that wants the moves but not
// their order: the search orders every list by the whole move word. A position whose
// moves might not all fit gets the list of generateMoves (or generateTacticalMoves).
template <int W>
int generateMovesByKind(const Position<W>& pos, Move* out);
template <int W>
int generateTacticalMovesByKind(const Position<W>& pos, Move* out);

// generateMoves when the caller knows that s is the side to move.
template <int W, int s>
int generateMovesAs(const Position<W>& pos, Move* out);

// The moves of generateMovesAs in another order, for a caller that wants all of them but
// not their order (perft's last ply): the pieces are taken by group. First come the pawns
// that neither promote nor may take en passant, taken together, their moves step by step
// from the occupied sets (see addPawnMovesBySets); then the knights and the other kinds but
// the king; then the other pawns one by one, the king, and castling last. The pieces of a
// group come in square order, each with all its moves together. Runs of pieces of one kind,
// taken in an order that does not change with the piece list's, keep the branches of
// generation predictable from one node to the next, and the plain moves before the others
// let the caller make them with a loop that knows it (GroupedMoveFacts::plainCount).
// Returns -1, with out holding nothing of use, for a position whose moves might not all
// fit: which ones generateMovesAs keeps then depends on its order.
template <int W, int s>
int generateMovesByGroupAs(const Position<W>& pos, Move* out);

// A set of squares (or of piece-list slots, as many), bit q % 64 of word q / 64 for q.
template <int W>
struct SquareSet {
  static constexpr int WORDS = (Board<W>::N + 63) / 64;
  uint64_t words[WORDS];
};

// What generateMovesByGroupAs can tell about the moves it wrote, noted on its way at the
// cost of a few instructions a piece instead of a pass over the moves afterwards.
template <int W>
struct GroupedMoveFacts {
  // The piece-list slots (pieceIndex) of the pieces that have a move, castling left out.
  SquareSet<W> moverSlots;
  // False when surely no move promotes or takes en passant.
  bool mayBeSpecial;
  // How many moves at the end of the list are castling moves.
  int castlingCount;
  // How many moves at the start of the list are plain: moves of pawns that neither promote
  // nor take en passant, of knights and of the other kinds but the king.
  int plainCount;
};

// generateMovesByGroupAs, which also fills in facts (only when it returns 0 or more).
template <int W, int s>
int generateMovesByGroupAs(const Position<W>& pos, Move* out, GroupedMoveFacts<W>& facts);

// What grouped generation for side s reads of the piece list: the squares of s's pieces by
// group (pawns; knights; the other kinds but the king; the king; a last set that collects
// every other code and that nobody reads). A caller that
// generates in many positions one move apart (perft's next-to-last ply) gathers them once
// and refreshes the few squares each move changes, instead of a pass over the list each.
template <int W>
struct PieceSets {
  SquareSet<W> groups[5];
};

// The sets of side s in pos, from one pass over the piece list.
template <int W, int s>
void gatherPieceSets(const Position<W>& pos, PieceSets<W>& sets);

// Brings the sets of side s, gathered before `move` (the other side's) was made, up to date
// with pos, where the move stands.
template <int W, int s>
void refreshPieceSets(const Position<W>& pos, PieceSets<W>& sets, Move move);

// generateMovesByGroupAs with the sets of side s given for pos (which it reads instead of
// the piece list).
template <int W, int s>
int generateMovesByGroupAs(const Position<W>& pos, Move* out, GroupedMoveFacts<W>& facts, const PieceSets<W>& sets);

}  // namespace tessark
