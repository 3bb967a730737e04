#include "search/ordering.h"

#include <algorithm>

#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/exchange.h"

namespace tessark {

void sortDescending(Move* moves, int from, int count) {
  // No two words are equal, so a word's place is the number of words above it: counted
  // without a branch (the compiler keeps the counts in vector registers), then each word
  // is written to its place. Insertion costs a branch per step, which predicts badly, but
  // counting takes n * n steps, so a long list is still sorted by insertion.
  constexpr int RANKED = 64;
  const int n = count - from;
  if (n <= RANKED) {
    Move* const list = moves + from;
    Move copy[RANKED];
    for (int i = 0; i < n; ++i) copy[i] = list[i];
    for (int i = 0; i < n; ++i) {
      const Move m = copy[i];
      int above = 0;
      for (int j = 0; j < n; ++j) above += copy[j] > m;
      list[above] = m;
    }
    return;
  }
  for (int i = from + 1; i < count; ++i) {
    const Move m = moves[i];
    int j = i;
    for (; j > from && moves[j - 1] < m; --j) moves[j] = moves[j - 1];
    moves[j] = m;
  }
}

template <int W>
void orderMoves(MoveList& list, Engine<W>& engine, Move hashMove, Move mateKiller, const Move* killers,
                const uint8_t* history, bool tacticalOnly) {
  using B = Board<W>;
  Position<W>& pos = engine.position;
  // The list is handed out in the order of the whole words, so the order in which the
  // generator writes the moves does not matter.
  list.count = tacticalOnly ? generateTacticalMovesByKind(pos, list.moves) : generateMovesByKind(pos, list.moves);
  // The quiescence search tries most of its list: the children's table slots start
  // loading now, while the exchange values are worked out.
  if (tacticalOnly)
    for (int i = 0; i < list.count; ++i) engine.transpositionTable.prefetch(keyAfter(pos, list.moves[i]));
  const int base = B::maxScore >> 1;
  const int half = base / 2;
  int kept = 0, best = 0;
  Move largest = 0;
  for (int i = 0; i < list.count; ++i) {
    Move w = list.moves[i];
    int s = base;
    if (w == mateKiller) s += MATE_KILLER_BONUS;
    if (B::flags(w) & FLAG_CAPTURE) {
      const int x = staticExchange(w, pos);
      if (x >= 0) {
        w |= FLAG_GOOD_CAPTURE << B::flagShift;
        s += x;
      } else {
        if (tacticalOnly) continue;
        s += x - half;
      }
    } else {
      s += history[kindOf(pos.board[B::from(w)]) * B::N + B::to(w)] - half;
      if (w == killers[0] || w == killers[1]) s += KILLER_BONUS;  // killers are quiet moves
    }
    // Most moves are plain: no promotion, en passant or castling.
    if (B::isSpecial(w)) [[unlikely]] {
      s += pieceValue[B::promotion(w)];
      if (B::flags(w) & FLAG_CASTLE) s += CASTLE_BONUS;
    }
    if ((w & B::moveMask) == (hashMove & B::moveMask)) s = B::maxScore;
    s = std::clamp(s, 0, B::maxScore);
    const Move word = w + (Move(s) << B::scoreShift);
    list.moves[kept] = word;
    const bool larger = word > largest;
    best = larger ? kept : best;
    largest = larger ? word : largest;
    ++kept;
  }
  // The first pick, made on the way.
  list.moves[best] = list.moves[0];
  list.moves[0] = largest;
  list.count = kept;
  list.nextIndex = 0;
}

template <int W>
void updateHistory(Engine<W>& engine, Move move, int depth) {
  using B = Board<W>;
  if (!B::isQuiet(move)) return;
  const uint8_t bonus = uint8_t(depth * depth);
  const Position<W>& pos = engine.position;
  uint8_t& e = engine.historyCounters[pos.sideToMove][kindOf(pos.board[B::from(move)])][B::to(move)];
  if (uint8_t(e + bonus) <= e) {
    uint8_t* all = &engine.historyCounters[0][0][0];
    for (size_t i = 0; i < sizeof engine.historyCounters; ++i) all[i] >>= 1;
  }
  e = uint8_t(e + bonus);
}

template <int W>
void updateKillers(Engine<W>& engine, Move move, int ply) {
  using B = Board<W>;
  const Move m = move & B::moveMask;
  if (!B::isQuiet(m)) return;
  Move* killers = engine.plyRecords[ply].killers;
  if (m == killers[0] || m == killers[1]) return;
  if (killers[0] == 0) {
    killers[0] = m;
  } else {
    const Move previous = killers[1];
    killers[1] = m;
    if (previous != 0) killers[0] = previous;
  }
}

// An exchange sort, so that ties keep exactly the order this procedure gives them.
void sortRootMoves(RootMove* rootMoves, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      const RootMove& a = rootMoves[i];
      const RootMove& b = rootMoves[j];
      if (b.searchScore > a.searchScore || (b.searchScore == a.searchScore && b.subtreeNodes > a.subtreeNodes))
        std::swap(rootMoves[i], rootMoves[j]);
    }
}

#define TESSARK_INSTANTIATE(W)                                                                       \
  template void orderMoves<W>(MoveList&, Engine<W>&, Move, Move, const Move*, const uint8_t*, bool); \
  template void updateHistory<W>(Engine<W>&, Move, int);                                             \
  template void updateKillers<W>(Engine<W>&, Move, int);
TESSARK_INSTANTIATE(8)
TESSARK_INSTANTIATE(10)
#undef TESSARK_INSTANTIATE

}  // namespace tessark
