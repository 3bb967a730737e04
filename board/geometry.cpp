#include "board/geometry.h"

#include <cstdlib>

namespace tessark {

template <int W>
void initBoardGeometry() {
  constexpr int N = Board<W>::N;
  BoardGeometry<W>& g = geometry<W>;
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < W; ++file) g.squareCoords[file + W * row] = {file, row};
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) {
      const SquareCoord ca = g.squareCoords[a], cb = g.squareCoords[b];
      g.kingAdjacent[a][b] = std::abs(ca.file - cb.file) <= 1 && std::abs(ca.row - cb.row) <= 1;
    }
}

template void initBoardGeometry<8>();
template void initBoardGeometry<10>();

}  // namespace tessark
