// Quiescence search: the side to move stands on the static score or plays a capture that
// does not lose by exchange, a promotion or a castling move; in check every legal move is
// searched and there is no standing pat. Results are stored with depth 0.
#pragma once

#include "search/engine.h"

namespace tessark {

// From this ply on the quiescence search tries no move: it stands pat, or in check returns
// -SCORE_INFINITE. Below a full-width node at a smaller ply it thus goes no deeper.
constexpr int QUIESCENCE_MAX_PLY = 60;

template <int W>
int quiesce(Engine<W>& engine, int ply, int alpha, int beta);

}  // namespace tessark
