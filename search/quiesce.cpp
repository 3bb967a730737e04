#include "search/quiesce.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "search/ordering.h"

namespace tessark {

template <int W>
int quiesce(Engine<W>& engine, int ply, int alpha, int beta) {
  Position<W>& pos = engine.position;
  // Step 1. Past the last PV row the node scores 0 uncounted: the search stays inside the
  // per-ply records.
  if (ply >= PV_LENGTH) return 0;
  // Step 2. Count the node; give up when the time is out.
  if (!enterNode(engine, ply)) return -SCORE_INFINITE;
  // Step 3. A repetition or another drawn position scores 0.
  if (isDraw(pos)) return 0;
  // Step 4. Transposition table, at depth 0: return a stored score that settles the window;
  // keep the stored move for the ordering in any case.
  Move hashMove;
  if (const int s = engine.transpositionTable.probe(ply, pos.hash, 0, alpha, beta, hashMove); s != NO_SCORE) return s;
  // The stored move goes first: its child's slot starts loading now.
  if (hashMove != 0) engine.transpositionTable.prefetch(keyAfter(pos, hashMove));
  // Step 5. Mate-distance pruning: narrow the window to what a node at this ply can score
  // and stop if it closes. The table receives the window as it came in.
  const int origAlpha = alpha;
  if (alpha < matedIn(ply)) alpha = matedIn(ply);
  if (beta > mateIn(ply)) beta = mateIn(ply);
  if (alpha >= beta) return alpha;
  // Step 6. A side in check must answer it, so it gets no stand-pat score.
  const bool inCheck = sideToMoveInCheck(pos);
  // Step 7. Otherwise the static score is what the side to move can stand on.
  int best = inCheck ? -SCORE_INFINITE : evaluate(pos, alpha, beta);
  // Step 8. At the ply limit no move is tried.
  if (ply >= QUIESCENCE_MAX_PLY) return best;
  // Step 9. Standing pat raises alpha and may already reach beta.
  if (best > alpha) {
    alpha = best;
    if (best >= beta) return best;
  }
  // Step 10. Order the moves; outside check the list holds only the captures that do not
  // lose by exchange, the promotions and the castling moves.
  PlyRecord& record = engine.plyRecords[ply];
  MoveList list;
  orderMoves(list, engine, hashMove, record.mateKiller, record.killers, sideHistory(engine), !inCheck);
  // Step 11. Search each move; a new best extends the PV, and a beta cutoff updates the
  // killers (the mate killer when the move mates at once) and returns without a store.
  int legal = 0;
  UndoRecord undo;
  while (const Move m = nextMove<W>(list)) {
    if (!makeMove(pos, m, undo)) continue;
    engine.transpositionTable.prefetch(pos.hash);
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
  // Step 12. In check with no legal move: checkmate. (Out of check a side without a
  // searched move keeps its stand-pat score; stalemate is not detected here.)
  if (inCheck && legal == 0) return matedIn(ply);
  // Step 13. A stopped search stores nothing.
  if (engine.stopFlag) return -SCORE_INFINITE;
  // Step 14. Store the result at depth 0 with the first move of the node's PV.
  engine.transpositionTable.store(best, ply, pos.hash, record.pv[ply], 0, origAlpha, beta);
  return best;
}

template int quiesce<8>(Engine<8>&, int, int, int);
template int quiesce<10>(Engine<10>&, int, int, int);

}  // namespace tessark
