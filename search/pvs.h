// Principal variation search below the root, with two node kinds: searchPv for nodes with
// an open window and searchNonPv for null-window nodes. Depths are in 1/256 plies. Around
// the alpha-beta recursion: table cutoffs, internal iterative deepening (PV nodes), the
// mate-distance clamp, razoring and a verified null move (non-PV nodes), a check extension,
// futility pruning near the leaves and late-move reductions, whose reduced child gives up
// at once (fail high for the parent) when it meets a checking reply.
#pragma once

#include "search/engine.h"

namespace tessark {

// All depths below are whole plies left (dPly); margins are centipawns of material.

// Internal iterative deepening: a PV node with at least IID_MIN_DEPTH plies left and no
// move from the table first searches itself IID_REDUCTION plies shallower, to find one.
constexpr int IID_MIN_DEPTH = 3;
constexpr int IID_REDUCTION = 2;

// Razoring: a null-window node with at most RAZOR_MAX_DEPTH plies left, whose material is
// more than RAZOR_MARGIN below beta, returns the quiescence score when that fails low.
constexpr int RAZOR_MAX_DEPTH = 3;
constexpr int RAZOR_MARGIN = 325;

// Null move: tried by a null-window node with at least NULL_MOVE_MIN_DEPTH plies left whose
// material is at most NULL_MOVE_MARGIN (a knight) below beta. The reply is searched to the
// depth of a move less NULL_MOVE_REDUCTION plies, or less NULL_MOVE_DEEP_REDUCTION plies
// above NULL_MOVE_DEEP_DEPTH plies: dPly - 4, or dPly - 5 from depth 7 on (so at depths 2
// to 4 the quiescence search answers). From NULL_VERIFY_MIN_DEPTH plies on a null-move
// cutoff must be confirmed by a search of the node itself, NULL_VERIFY_REDUCTION plies
// shallower, that also fails high.
constexpr int NULL_MOVE_MIN_DEPTH = 2;
constexpr int NULL_MOVE_MARGIN = pieceValue[KNIGHT];
constexpr int NULL_MOVE_REDUCTION = 3;
constexpr int NULL_MOVE_DEEP_REDUCTION = 4;
constexpr int NULL_MOVE_DEEP_DEPTH = 6;
constexpr int NULL_VERIFY_MIN_DEPTH = 6;
constexpr int NULL_VERIFY_REDUCTION = 5;

// Futility pruning: with at most FUTILITY_MAX_DEPTH plies left, a quiet move of a
// null-window node is skipped when the material plus FUTILITY_MARGIN[dPly] stays below beta.
constexpr int FUTILITY_MAX_DEPTH = 4;
constexpr int FUTILITY_MARGIN[FUTILITY_MAX_DEPTH + 1] = {0, 100, 150, 300, 450};

// Late-move reductions: with at least LMR_MIN_DEPTH plies left, a quiet move that gives no
// check is first searched one ply shallower once the node has made more than
// LMR_FULL_DEPTH_MOVES_PV (PV node) or LMR_FULL_DEPTH_MOVES (null-window node) legal moves,
// the futility-pruned ones included.
constexpr int LMR_MIN_DEPTH = 3;
constexpr int LMR_FULL_DEPTH_MOVES_PV = 15;
constexpr int LMR_FULL_DEPTH_MOVES = 4;

template <int W>
int searchPv(Engine<W>& engine, int depth, int ply, int alpha, int beta);

template <int W>
int searchNonPv(Engine<W>& engine, int depth, int ply, int alpha, int beta, bool allowNull);

}  // namespace tessark
