#include "search/pvs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "search/ordering.h"
#include "search/quiesce.h"

namespace tessark {

namespace {

// A full-width node this deep would run past the per-ply records (reachable only through
// a very long run of checks, each of which keeps the depth): it is answered by the
// quiescence search instead, which stands pat there.
constexpr int FULL_WIDTH_MAX_PLY = PV_LENGTH - 1;

template <bool PvNode, int W>
int search(Engine<W>& engine, int depth, int ply, int alpha, int beta, bool allowNull) {
  using B = Board<W>;
  Position<W>& pos = engine.position;
  TranspositionTable& tt = engine.transpositionTable;

  // Step 1. Less than a whole ply left, or too deep for the per-ply records: hand the
  // node to the quiescence search.
  const int dPly = depth >> 8;
  if (dPly <= 0 || ply >= FULL_WIDTH_MAX_PLY) return quiesce(engine, ply, alpha, beta);
  // Step 2. Count the node; give up when the time is out.
  if (!enterNode(engine, ply)) return -SCORE_INFINITE;
  // Step 3. A repetition or another drawn position scores 0.
  if (isDraw(pos)) return 0;
  // Step 4. Transposition table: return a stored score that settles the window; keep the
  // stored move in any case.
  Move hashMove;
  if (const int s = tt.probe(ply, pos.hash, dPly, alpha, beta, hashMove); s != NO_SCORE) return s;
  // The stored move is mostly searched first: start loading its child's slot now, while
  // the node generates and orders its moves. The move whose child's slot is loading, and
  // the key keyAfter gave for it, are kept, so that the slot is not asked for again.
  Move loadingMove = 0;
  uint64_t loadingKey = 0;
  if (hashMove != 0) {
    loadingMove = hashMove & B::moveMask;
    loadingKey = keyAfter(pos, hashMove);
    tt.prefetch(loadingKey);
  }
  // Step 5. Internal iterative deepening: a PV node without a stored move searches itself
  // shallower and takes the first move of the line found (0 when alpha was not raised).
  if (PvNode && dPly >= IID_MIN_DEPTH && hashMove == 0) {
    search<true>(engine, depth - IID_REDUCTION * PLY_UNIT, ply, alpha, beta, true);
    hashMove = engine.plyRecords[ply].pv[ply];
  }
  // Step 6. Mate-distance pruning: no result here can beat mating with the next move or be
  // worse than being mated now, so narrow the window to that and stop if it closes. The
  // table receives the window as it came in.
  const int origAlpha = alpha;
  alpha = std::max(alpha, matedIn(ply));
  beta = std::min(beta, mateIn(ply));
  if (alpha >= beta) return alpha;
  // Step 7. No move searched yet.
  int best = -SCORE_INFINITE;
  int legal = 0;
  // Step 8. The moves are ordered by the killers and history counters as they stand now,
  // before razoring or the null move may end the node. Those searches change both, so keep
  // what the ordering reads, and generate the list only once they have not ended the node.
  PlyRecord& record = engine.plyRecords[ply];
  const Move orderMateKiller = record.mateKiller;
  const Move orderKillers[2] = {record.killers[0], record.killers[1]};
  const uint8_t* orderHistory = sideHistory(engine);
  uint8_t historyBefore[KING + 1][B::N];

  bool inCheck = false;
  int m0 = 0;
  if (!PvNode) {
    // Step 9. Note whether the side to move is in check; the material balance from its
    // side stands in for the static score in razoring, the null move and futility pruning.
    inCheck = sideToMoveInCheck(pos);
    m0 = pos.sideToMove == WHITE ? pos.material : -pos.material;
    // Step 10. Razoring: far below beta near the leaves, a quiescence search that fails
    // low too is taken as the result.
    if (!inCheck && dPly <= RAZOR_MAX_DEPTH && std::abs(alpha) < MATE_THRESHOLD && m0 + RAZOR_MARGIN < beta) {
      const int r = quiesce(engine, ply, alpha, beta);
      if (r < beta) return r;
    }
    // Step 11. Null move search with verification search: pass, and search the opponent's
    // reply at a reduced depth; if the node holds beta even so, take the cutoff, which at
    // larger depths a shallower search of the node itself must first confirm.
    if (!inCheck && allowNull && dPly >= NULL_MOVE_MIN_DEPTH && m0 >= beta - NULL_MOVE_MARGIN &&
        std::abs(alpha) < MATE_THRESHOLD && pos.pieceMaterial != 0) {
      std::memcpy(historyBefore, orderHistory, sizeof historyBefore);
      orderHistory = &historyBefore[0][0];
      UndoRecord nullUndo;
      makeMove(pos, Move(0), nullUndo);
      const int n = dPly > NULL_MOVE_DEEP_DEPTH ? dPly - 1 - NULL_MOVE_DEEP_REDUCTION : dPly - 1 - NULL_MOVE_REDUCTION;
      const int r = -search<false>(engine, n * PLY_UNIT, ply + 1, -beta, -alpha, false);
      unmakeMove(pos, nullUndo);
      if (r >= beta) {
        const bool refuted =
            dPly >= NULL_VERIFY_MIN_DEPTH &&
            search<false>(engine, (dPly - NULL_VERIFY_REDUCTION) * PLY_UNIT, ply, alpha, beta, false) < beta;
        if (!refuted) {
          if (engine.stopFlag) return -SCORE_INFINITE;
          tt.store(r, ply, pos.hash, 0, dPly, origAlpha, beta);
          return r;
        }
      }
    }
  }

  MoveList list;
  orderMoves(list, engine, hashMove, orderMateKiller, orderKillers, orderHistory, false);

  UndoRecord undo;
  const Move hashMoveMasked = hashMove & B::moveMask;
  while (const Move m = nextMove<W>(list)) {
    // Step 12. Make the move, skip it if it leaves the king attacked, and count it. The
    // child's table slot starts loading before the make; past the first picks the list is
    // sorted, so the slot of the move after this one can start loading too. Each slot is
    // asked for once: again after the make only when the key came out otherwise.
    const bool loading = m == loadingMove;
    const uint64_t expectedKey = loading ? loadingKey : keyAfter(pos, m);
    if (!loading) tt.prefetch(expectedKey);
    if (const Move* next = sortedNextWord(list)) {
      loadingMove = *next & B::moveMask;
      loadingKey = keyAfter(pos, loadingMove);
      tt.prefetch(loadingKey);
    }
    if (!makeMove(pos, m, undo)) continue;
    if (pos.hash != expectedKey) tt.prefetch(pos.hash);
    ++legal;
    int newDepth = depth - PLY_UNIT;
    // Step 13. Check extension: a checking move keeps this node's depth. Below a reduced
    // late move, a checking reply instead ends the node at once with alpha, which the
    // parent reads as a fail high and answers by searching that move again unreduced.
    const bool givesCheck = sideToMoveInCheckAfter(pos, m, undo.facts.opponentSafe);
    if (givesCheck) {
      if (engine.plyRecords[ply - 1].reduced) {
        unmakeMove(pos, undo);
        return alpha;
      }
      newDepth += PLY_UNIT;
    }
    // Step 14. Futility pruning: near the leaves, when the material plus a margin for the
    // depth stays below beta, a quiet move is not searched (unless it is the stored move or
    // a killer) and that bound counts as its score.
    if (!PvNode && dPly <= FUTILITY_MAX_DEPTH && !givesCheck && !inCheck && std::abs(alpha) < MATE_THRESHOLD) {
      const int f = FUTILITY_MARGIN[dPly] + m0;
      if (f < beta && B::isQuiet(m)) {
        best = std::max(best, f);
        if (m != hashMoveMasked && m != record.mateKiller && m != record.killers[0] && m != record.killers[1]) {
          unmakeMove(pos, undo);
          continue;
        }
      }
    }
    // Step 15. Start the score just above alpha, so that step 17 searches the move unless
    // the reduced search of step 16 runs and fails low.
    int score = alpha + 1;
    // Step 16. Late-move reduction: a late quiet move is first searched one ply shallower
    // with a null window; the flag arms the checking-reply test of step 13 in the child.
    if (dPly >= LMR_MIN_DEPTH && B::isQuiet(m) && !givesCheck &&
        legal > (PvNode ? LMR_FULL_DEPTH_MOVES_PV : LMR_FULL_DEPTH_MOVES)) {
      record.reduced = true;
      score = -search<false>(engine, newDepth - PLY_UNIT, ply + 1, -alpha - 1, -alpha, true);
      record.reduced = false;
    }
    // Step 17. Principal variation search: a PV node searches its first move with the full
    // window, every later one with a null window first and again with the full window only
    // when it beats alpha; a null-window node searches with its own window.
    if (score > alpha) {
      if (PvNode) {
        if (legal > 1) score = -search<false>(engine, newDepth, ply + 1, -alpha - 1, -alpha, true);
        if (score > alpha) score = -search<true>(engine, newDepth, ply + 1, -beta, -alpha, true);
      } else {
        score = -search<false>(engine, newDepth, ply + 1, -alpha - 1, -alpha, true);
      }
    }
    // Step 18. Take the move back; a search that ran out of time stops here.
    unmakeMove(pos, undo);
    if (engine.stopFlag) break;
    // Step 19. A new best move extends the PV; a beta cutoff rewards the move in the history
    // and killers (as the mate killer when it mates at once) and ends the loop.
    if (score > best) {
      best = score;
      if (score > alpha) {
        updatePv(engine, ply, m);
        alpha = score;
        if (score >= beta) {
          updateHistory(engine, m, dPly);
          updateKillers(engine, m, ply);
          if (score == mateIn(ply)) record.mateKiller = m;
          break;
        }
      }
    }
  }

  // Step 20. No legal move: checkmate or stalemate.
  if (legal == 0) return sideToMoveInCheck(pos) ? matedIn(ply) : 0;
  // Step 21. A stopped search stores nothing.
  if (engine.stopFlag) return -SCORE_INFINITE;
  // Step 22. Store the result with the first move of the node's PV (0 when none).
  tt.store(best, ply, pos.hash, record.pv[ply], dPly, origAlpha, beta);
  return best;
}

}  // namespace

template <int W>
int searchPv(Engine<W>& engine, int depth, int ply, int alpha, int beta) {
  return search<true>(engine, depth, ply, alpha, beta, true);
}

template <int W>
int searchNonPv(Engine<W>& engine, int depth, int ply, int alpha, int beta, bool allowNull) {
  return search<false>(engine, depth, ply, alpha, beta, allowNull);
}

template int searchPv<8>(Engine<8>&, int, int, int, int);
template int searchPv<10>(Engine<10>&, int, int, int, int);
template int searchNonPv<8>(Engine<8>&, int, int, int, int, bool);
template int searchNonPv<10>(Engine<10>&, int, int, int, int, bool);

}  // namespace tessark
