// Move ordering. Each node generates all its moves and writes an ordering score into the
// top bits of every move word, so that one integer sort orders the list: the hash move
// first, then captures that do not lose material by exchange value, castling moves and
// killers, quiet moves by history, and losing captures last. The score bands depend on
// the width of the score field, which is wider on the 8-wide board.
//
// History counters are bytes per (side, kind, destination), halved as a whole when one
// would overflow; killers are two quiet moves per ply, slot 1 the newest.
#pragma once

#include <cstdint>

#include "search/engine.h"
#include "search/root.h"

namespace tessark {

// Where the ordering score of a move comes from. Every move starts from the middle of the
// score field, base = maxScore / 2, and every move but a non-losing capture gives up half
// = base / 2 of it. On top of that come: for a capture its exchange balance
// (staticExchange, in pawns); for any other move the mover's history counter (0 .. 255);
// for a promotion the pieceValue of the new piece; the fixed bonuses below for a mate
// killer, a killer and a castling move, so that at equal history a mate killer goes before
// a castling move and that before a killer. The sum is clamped to 0 .. maxScore, and the
// move from the table gets maxScore outright. The bonuses are the same for both widths,
// while half is not: a quiet killer ranks above every non-losing capture of up to 25 pawns
// on the 10-wide board (half = 255) and below every one on the 8-wide board (half = 1023).
constexpr int MATE_KILLER_BONUS = 356;
constexpr int KILLER_BONUS = 281;
constexpr int CASTLE_BONUS = 306;

// The moves of a node with their ordering scores in the top bits, handed out best first.
// No two words are equal, so "best first" is one fixed sequence: the descending order of
// the whole word. Most nodes search only one or two moves before a cut-off, so the first
// LAZY_PICKS moves are picked one at a time (the largest of the rest each time), and only
// a node that gets past them sorts the rest. Either way the sequence is the same.
// orderMoves makes the first pick itself, while it scores the moves.
constexpr int LAZY_PICKS = 3;

struct MoveList {
  Move moves[MOVE_LIST_CAPACITY];
  int32_t count;
  int32_t nextIndex;
};

// Puts the largest word of moves[from .. count) at `from`.
// The running largest is kept with its place, so that each step is a select, not a branch
// (which would predict badly); the first of equal words would win, but no two are equal.
inline void pickLargest(Move* moves, int from, int count) {
  int best = from;
  Move largest = moves[from];
  for (int i = from + 1; i < count; ++i) {
    const Move m = moves[i];
    const bool larger = m > largest;
    best = larger ? i : best;
    largest = larger ? m : largest;
  }
  moves[best] = moves[from];
  moves[from] = largest;
}

// Sorts moves[from .. count) descending; no two of them may be equal.
void sortDescending(Move* moves, int from, int count);

// history is the side to move's counters, [kind][square] (the engine's own, or a copy of
// them as they stood earlier). With tacticalOnly, quiet moves and captures that lose by
// exchange are left out of the list, so that it holds exactly the moves the quiescence
// search tries outside check (every capture in it carries FLAG_GOOD_CAPTURE). The moves
// come from generation kind by kind; the order they are handed out in is that of their
// words, whatever order generation gives them.
template <int W>
void orderMoves(MoveList& list, Engine<W>& engine, Move hashMove, Move mateKiller, const Move* killers,
                const uint8_t* history, bool tacticalOnly);

// The side to move's history counters, as orderMoves reads them.
template <int W>
inline const uint8_t* sideHistory(const Engine<W>& engine) {
  return &engine.historyCounters[engine.position.sideToMove][0][0];
}

// The next move with its score bits cleared, or 0 when the list is exhausted.
template <int W>
inline Move nextMove(MoveList& list) {
  const int i = list.nextIndex;
  if (i >= list.count) return 0;
  if (i != 0 && i < LAZY_PICKS)
    pickLargest(list.moves, i, list.count);
  else if (i == LAZY_PICKS)
    sortDescending(list.moves, i, list.count);
  list.nextIndex = i + 1;
  return list.moves[i] & Board<W>::moveMask;
}

// The word of the move nextMove will hand out after the one it handed out last, when that
// is already known: once the list is sorted (past the first LAZY_PICKS picks). Null
// otherwise, and at the end of the list. The word still carries its score bits.
inline const Move* sortedNextWord(const MoveList& list) {
  const int i = list.nextIndex;
  return i > LAZY_PICKS && i < list.count ? &list.moves[i] : nullptr;
}

template <int W>
void updateHistory(Engine<W>& engine, Move move, int depth);

template <int W>
void updateKillers(Engine<W>& engine, Move move, int ply);

void sortRootMoves(RootMove* rootMoves, int count);

}  // namespace tessark
