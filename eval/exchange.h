// Static exchange evaluation, in pawn units: what a capture wins once both sides have made
// every recapture on the target square that pays for them, least valuable attacker first.
// It works on the board itself, lifting pieces onto the square and dropping them back, so a
// piece behind the one that just captured comes into view; only board and kingSquare are
// touched, and both are as before when it returns.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tessark {

// 0 for any move that is not a plain capture (quiet moves, castling, en passant, promotions).
template <int W>
int staticExchange(Move move, Position<W>& pos);

template <int W>
int exchangeGain(Position<W>& pos, int square, int side);

template <int W>
int leastValuableAttacker(const Position<W>& pos, int square, int side);

}  // namespace tessark
