// Static exchange evaluation, in pawn units: what a capture wins once both sides have made
// every recapture on the target square that pays for them, least valuable attacker first.
// The attackers of both sides are gathered once; each capture lifts a piece off its square,
// which brings the piece behind it on its ray into view. The walks write the board only for
// the gathering (the mover's square is empty meanwhile), and it is as before when they
// return; the attack tables' form writes nothing.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tessark {

// 0 for any move that is not a plain capture (quiet moves, castling, en passant, promotions).
// A plain capture must take a piece: the target square may not be empty.
template <int W>
int staticExchange(Move move, Position<W>& pos);

// The same value, always from walks along the rays. staticExchange takes it on the 80-square
// board and wherever an archbishop or a chancellor stands; on the 64-square board it reads
// the attack tables otherwise.
template <int W>
int staticExchangeByWalks(Move move, Position<W>& pos);

}  // namespace tessark
