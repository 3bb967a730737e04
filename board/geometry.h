// Square coordinates and king adjacency, one table set per board width, built once
// at start-up and read-only afterwards. Hot code reads a square's file and row here
// instead of dividing by the width.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace tessark {

struct SquareCoord {
  int32_t file;
  int32_t row;
};

template <int W>
struct BoardGeometry {
  static constexpr int N = Board<W>::N;
  SquareCoord squareCoords[N];
  // 1 when both the file and the row distance are at most 1 (a square is adjacent to itself).
  uint8_t kingAdjacent[N][N];
};

template <int W>
inline BoardGeometry<W> geometry;

template <int W>
void initBoardGeometry();

}  // namespace tessark
