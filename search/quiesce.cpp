#include "search/quiesce.h"

#include "board/attack.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "search/ordering.h"

namespace tessark {

template <int W>
int quiesce(Engine<W>& engine, int ply, int alpha, int beta) {
  using B = Board<W>;
  Position<W>& pos = engine.position;
  // Step 1. Beyond the PV rows nothing is searched or counted.
  if (ply >= PV_LENGTH) return 0;
  // Steps 2-4. Node accounting, draws, the table.
  if (!enterNode(engine, ply)) return -SCORE_INFINITE;
  if (isDraw(pos)) return 0;
  Move hashMove;
  if (const int s = engine.transpositionTable.probe(ply, pos.hash, 0, alpha, beta, hashMove); s != NO_SCORE)
    return s;
  // Step 5. Mate-distance clamp.
  const int origAlpha = alpha;
  if (alpha < matedIn(ply)) alpha = matedIn(ply);
  if (beta > mateIn(ply)) beta = mateIn(ply);
  if (alpha >= beta) return alpha;
  // Steps 6-9. Stand pat unless in check.
  const bool inCheck = sideToMoveInCheck(pos);
  int best = inCheck ? -SCORE_INFINITE : evaluate(pos, alpha, beta);
  if (ply >= QUIESCENCE_MAX_PLY) return best;
  if (best > alpha) {
    alpha = best;
    if (best >= beta) return best;
  }
  // Steps 10-11. Captures that keep material, promotions, castling; everything in check.
  PlyRecord& record = engine.plyRecords[ply];
  MoveList list;
  orderMoves(list, engine, hashMove, record.mateKiller, record.killers, !inCheck);
  int legal = 0;
  UndoRecord undo;
  while (const Move m = nextMove<W>(list)) {
    if (!inCheck) {
      if (B::isQuiet(m)) continue;
      if ((B::flags(m) & FLAG_CAPTURE) && !(B::flags(m) & FLAG_GOOD_CAPTURE)) continue;
    }
    if (!makeMove(pos, m, undo)) continue;
    ++legal;
    const int s = -quiesce(engine, ply + 1, -beta, -alpha);
    unmakeMove(pos, undo);
    if (engine.stopFlag) break;
    if (s > best) {
      best = s;
      if (s > alpha) {
        alpha = s;
        updatePv(engine, ply, m);
        if (s >= beta) {
          updateKillers(engine, m, ply);
          if (s == mateIn(ply)) record.mateKiller = m;
          return s;
        }
      }
    }
  }
  // Steps 12-14.
  if (inCheck && legal == 0) return matedIn(ply);
  if (engine.stopFlag) return -SCORE_INFINITE;
  engine.transpositionTable.store(best, ply, pos.hash, record.pv[ply], 0, origAlpha, beta);
  return best;
}

template int quiesce<8>(Engine<8>&, int, int, int);
template int quiesce<10>(Engine<10>&, int, int, int);

}  // namespace tessark
