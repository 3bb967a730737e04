/*
 * Builds the root move list and runs one iteration of the search over it. Each call sorts the
 * records by what earlier iterations left in them, then makes, searches and unmakes the moves in
 * turn on the engine's single position. A move that raises alpha goes into the PV before it is
 * reported.
 */
#include "search/root.h"

#include "board/attacks.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "search/ordering.h"
#include "search/pvs.h"

namespace tessark {

template <int W>
int fillRootMoves(Position<W>& pos, RootMove* list) {
  Move moves[MOVE_LIST_CAPACITY];
  const int count = legalMoves(pos, moves);
  for (int i = 0; i < count; ++i) list[i] = {moves[i], 0, -SCORE_INFINITE};
  return count;
}

template <int W>
int searchRoot(Engine<W>& engine, Move& bestMove, int depth, int count, RootMove* rootMoves, int alpha, int beta,
               RootImprovement<W> report) {
  Position<W>& pos = engine.position;
  engine.rootBestMove = 0;
  bestMove = 0;
  int best = -SCORE_INFINITE;
  int legal = 0;
  const int origAlpha = alpha;
  engine.rootMoveIndex = -1;
  if (!enterNode(engine, 0)) return -SCORE_INFINITE;
  sortRootMoves(rootMoves, count);

  UndoRecord undo;
  for (int i = 0; i < count; ++i) {
    RootMove& r = rootMoves[i];
    if (!makeMove(pos, r.move, undo)) continue;
    engine.rootMoveIndex = i;
    ++legal;
    const uint64_t before = engine.nodeCount;
    const bool givesCheck = sideToMoveInCheckAfter(pos, r.move, undo.facts.opponentSafe);
    // A checking move keeps its full depth: at depth 6 it gets 6 * PLY_UNIT, another move 5 *
    // PLY_UNIT.
    const int newDepth = (givesCheck ? depth : depth - 1) * PLY_UNIT;
    int g;
    if (legal == 1) {
      g = -searchPv(engine, newDepth, 1, -beta, -alpha);
    } else {
      // Later moves need only be shown no better than alpha; one that beats it is searched again
      // with the open window for its real score.
      g = -searchPv(engine, newDepth, 1, -alpha - 1, -alpha);
      if (g > alpha) g = -searchPv(engine, newDepth, 1, -beta, -alpha);
    }
    unmakeMove(pos, undo);
    engine.rootMoveIndex = -1;
    // A stopped child returns -SCORE_INFINITE, which negated would look like the best score, so g
    // is dropped here.
    if (engine.stopFlag) break;
    r.subtreeNodes = engine.nodeCount - before;
    if (g > best) {
      best = g;
      r.searchScore = g;
      if (g > alpha) {
        updatePv(engine, 0, r.move);
        engine.rootBestMove = r.move;
        report(engine, depth, g, beta);
        if (g >= beta) break;
        alpha = g;
      }
    } else {
      r.searchScore = -SCORE_INFINITE;
    }
  }
  bestMove = engine.rootBestMove;
  if (engine.stopFlag) return -SCORE_INFINITE;
  if (legal == 0) return sideToMoveInCheck(pos) ? -SCORE_INFINITE : 0;
  // The bound is judged against origAlpha, since the raised alpha equals best and would turn an
  // exact score into an upper bound.
  engine.transpositionTable.store(best, 0, pos.hash, engine.plyRecords[0].pv[0], depth, origAlpha, beta);
  return best;
}

template int fillRootMoves<8>(Position<8>&, RootMove*);
template int fillRootMoves<10>(Position<10>&, RootMove*);
template int searchRoot<8>(Engine<8>&, Move&, int, int, RootMove*, int, int, RootImprovement<8>);
template int searchRoot<10>(Engine<10>&, Move&, int, int, RootMove*, int, int, RootImprovement<10>);

}  // namespace tessark
