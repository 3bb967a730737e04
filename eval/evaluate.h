// Static evaluation of a quiet position, in centipawns for the side to move: material,
// pawns on their sixth and seventh ranks, the mobility of the pieces, the bishop
// pair, and an award for every empty square a piece next to the enemy king can reach.
// When the material alone is more than a knight outside the window, it is returned as is.
#pragma once

#include "board/position.h"

namespace tessark {

template <int W>
int evaluate(const Position<W>& pos, int alpha, int beta);

}  // namespace tessark
