#include "search/pvs.h"

#include <algorithm>
#include <cstdlib>

#include "board/attack.h"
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

  // Step 1. Less than a ply left: quiescence.
  const int dPly = depth >> 8;
  if (dPly <= 0 || ply >= FULL_WIDTH_MAX_PLY) return quiesce(engine, ply, alpha, beta);
  // Steps 2-4. Node accounting, draws, the table.
  if (!enterNode(engine, ply)) return -SCORE_INFINITE;
  if (isDraw(pos)) return 0;
  Move hashMove;
  if (const int s = tt.probe(ply, pos.hash, dPly, alpha, beta, hashMove); s != NO_SCORE) return s;
  // Step 5. Internal iterative deepening.
  if (PvNode && dPly >= 3 && hashMove == 0) {
    search<true>(engine, depth - 2 * PLY_UNIT, ply, alpha, beta, true);
    hashMove = engine.plyRecords[ply].pv[ply];
  }
  // Step 6. Mate-distance clamp.
  const int origAlpha = alpha;
  alpha = std::max(alpha, matedIn(ply));
  beta = std::min(beta, mateIn(ply));
  if (alpha >= beta) return alpha;
  // Steps 7-8.
  int best = -SCORE_INFINITE;
  int legal = 0;
  PlyRecord& record = engine.plyRecords[ply];
  MoveList list;
  orderMoves(list, engine, hashMove, record.mateKiller, record.killers);

  bool inCheck = false;
  int m0 = 0;
  if (!PvNode) {
    // Step 9. The material balance stands in for the static score below.
    inCheck = sideToMoveInCheck(pos);
    m0 = pos.sideToMove == WHITE ? pos.material : -pos.material;
    // Step 10. Razoring.
    if (!inCheck && dPly <= 3 && std::abs(alpha) < MATE_THRESHOLD && m0 + RAZOR_MARGIN < beta) {
      const int r = quiesce(engine, ply, alpha, beta);
      if (r < beta) return r;
    }
    // Step 11. Null move with verification.
    if (!inCheck && allowNull && dPly >= 2 && m0 >= beta - NULL_MOVE_MARGIN &&
        std::abs(alpha) < MATE_THRESHOLD && pos.pieceMaterial != 0) {
      UndoRecord nullUndo;
      makeMove(pos, Move(0), nullUndo);
      const int n = dPly > 6 ? dPly - 5 : dPly - 4;
      const int r = -search<false>(engine, n * PLY_UNIT, ply + 1, -beta, -alpha, false);
      unmakeMove(pos, nullUndo);
      if (r >= beta) {
        const bool refuted =
            dPly > 5 && search<false>(engine, (dPly - 5) * PLY_UNIT, ply, alpha, beta, false) < beta;
        if (!refuted) {
          if (engine.stopFlag) return -SCORE_INFINITE;
          tt.store(r, ply, pos.hash, 0, dPly, origAlpha, beta);
          return r;
        }
      }
    }
  }

  UndoRecord undo;
  const Move hashMoveMasked = hashMove & B::moveMask;
  while (const Move m = nextMove<W>(list)) {
    // Step 12.
    if (!makeMove(pos, m, undo)) continue;
    ++legal;
    int newDepth = depth - PLY_UNIT;
    // Step 13. Check extension, or the checking-reply safeguard below a reduced move.
    const bool givesCheck = sideToMoveInCheck(pos);
    if (givesCheck) {
      if (engine.plyRecords[ply - 1].reduced) {
        unmakeMove(pos, undo);
        return alpha;
      }
      newDepth += PLY_UNIT;
    }
    // Step 14. Futility pruning of quiet moves.
    if (!PvNode && dPly <= 4 && !givesCheck && !inCheck && std::abs(alpha) < MATE_THRESHOLD) {
      const int f = FUTILITY_MARGIN[dPly] + m0;
      if (f < beta && B::isQuiet(m)) {
        best = std::max(best, f);
        if (m != hashMoveMasked && m != record.mateKiller && m != record.killers[0] &&
            m != record.killers[1]) {
          unmakeMove(pos, undo);
          continue;
        }
      }
    }
    // Step 15.
    int score = alpha + 1;
    // Step 16. Late-move reduction.
    if (dPly > 2 && B::isQuiet(m) && !givesCheck && legal > (PvNode ? 15 : 4)) {
      record.reduced = true;
      score = -search<false>(engine, newDepth - PLY_UNIT, ply + 1, -alpha - 1, -alpha, true);
      record.reduced = false;
    }
    // Step 17.
    if (score > alpha) {
      if (PvNode) {
        if (legal > 1) score = -search<false>(engine, newDepth, ply + 1, -alpha - 1, -alpha, true);
        if (score > alpha) score = -search<true>(engine, newDepth, ply + 1, -beta, -alpha, true);
      } else {
        score = -search<false>(engine, newDepth, ply + 1, -alpha - 1, -alpha, true);
      }
    }
    // Step 18.
    unmakeMove(pos, undo);
    if (engine.stopFlag) break;
    // Step 19.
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

  // Steps 20-22.
  if (legal == 0) return sideToMoveInCheck(pos) ? matedIn(ply) : 0;
  if (engine.stopFlag) return -SCORE_INFINITE;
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
