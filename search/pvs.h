// Principal variation search below the root, with two node kinds: searchPv for nodes with
// an open window and searchNonPv for null-window nodes. Depths are in 1/256 plies. Around
// the alpha-beta recursion: table cutoffs, internal iterative deepening (PV nodes), the
// mate-distance clamp, razoring and a verified null move (non-PV nodes), a check extension,
// futility pruning near the leaves and late-move reductions, whose reduced child gives up
// at once (fail high for the parent) when it meets a checking reply.
#pragma once

#include "board/engine.h"

namespace tessark {

constexpr int FUTILITY_MARGIN[5] = {0, 100, 150, 300, 450};
constexpr int RAZOR_MARGIN = 325;
constexpr int NULL_MOVE_MARGIN = 325;

template <int W>
int searchPv(Engine<W>& engine, int depth, int ply, int alpha, int beta);

template <int W>
int searchNonPv(Engine<W>& engine, int depth, int ply, int alpha, int beta, bool allowNull);

}  // namespace tessark
