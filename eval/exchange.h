// Static exchange evaluation, in pawn units: what a capture wins once both sides have made
// every recapture on the target square that pays for them, least valuable attacker first.
// The attackers of both sides come from the attack layer as one set; each capture lifts a
// piece off its square, which brings the piece behind it on its ray into view. The position
// is only read.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tessark {

// 0 for any move that is not a plain capture (quiet moves, castling, en passant, promotions).
// A plain capture must take a piece: the target square may not be empty.
template <int W>
int staticExchange(Move move, const Position<W>& pos);

}  // namespace tessark
