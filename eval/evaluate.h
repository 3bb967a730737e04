// Static evaluation of a quiet position, in centipawns for the side to move: material,
// pawns on their sixth and seventh ranks, mobility along the movement tables, the bishop
// pair, and an award for every empty square a piece next to the enemy king can reach.
// When the material alone is more than a knight outside the window, it is returned as is.
#pragma once

#include "board/position.h"

namespace tessark {

template <int W>
int evaluate(const Position<W>& pos, int alpha, int beta);

// The same score on the 64-square board, each ray walked, as evaluate works it out on the
// 80-square board; on the 64-square board evaluate reads the attack tables instead.
template <int W>
int evaluateByWalks(const Position<W>& pos, int alpha, int beta);

}  // namespace tessark
