/*
 * Fills the geometry tables of one board width from file and row arithmetic, in passes that read
 * what earlier ones wrote. Coordinates come first, then adjacency and no-line defaults for every
 * pair, then ray walks that overwrite those defaults where two squares share a line. Both colours'
 * pawn steps must be complete before the attacker sets, which are read off the other colour's
 * captures.
 */
#include "board/geometry.h"

#include <algorithm>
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
      g.lineDirection[a][b] = a == b ? SAME_SQUARE : NO_LINE;
      g.lineBit[a][b] = 0;
    }
  for (int a = 0; a < N; ++a) {
    g.kingTargets[a] = 0;
    for (int b = 0; b < N; ++b)
      if (b != a && g.kingAdjacent[a][b]) g.kingTargets[a] |= squareBit<W>(b);
    // An empty ray keeps its start as `last`, so firstStopAlong's scans find a bit even there.
    for (int d = 0; d < 8; ++d) g.raySets[a][d] = {0, squareBit<W>(a)};
  }
  for (int a = 0; a < N; ++a)
    for (int d = 0; d < 8; ++d) {
      for (int x = g.squareCoords[a].file + LINE_DX[d], y = g.squareCoords[a].row + LINE_DY[d];
           x >= 0 && x < W && y >= 0 && y < 8; x += LINE_DX[d], y += LINE_DY[d]) {
        g.raySets[a][d].squares |= squareBit<W>(x + W * y);
        // Overwritten at each step, so the farthest square remains: at width 8, square 0 in
        // direction 0 passes 9, 18 and so on, ending with 63.
        g.raySets[a][d].last = squareBit<W>(x + W * y);
        g.lineDirection[a][x + W * y] = int8_t(d);
        g.lineBit[a][x + W * y] = uint8_t(1u << d);
      }
    }
  // White's pawns move towards row 0, start on row 6 and promote from row 1.
  for (int colour = 0; colour < 2; ++colour)
    for (int a = 0; a < N; ++a) {
      const int x = g.squareCoords[a].file, y = g.squareCoords[a].row;
      const int forwardRow = colour == 0 ? y - 1 : y + 1;
      const uint8_t self = uint8_t(a);
      PawnSteps steps{{self, self}, self, self, 0};
      if (forwardRow >= 0 && forwardRow <= 7) {
        int count = 0;
        // Slots fill from 0, so an edge pawn's spare is slot 1: White on 48 at width 8 gets {41,
        // 48}.
        for (int dx = -1; dx <= 1; dx += 2)
          if (x + dx >= 0 && x + dx < W) steps.captures[count++] = uint8_t(forwardRow * W + x + dx);
        steps.push = uint8_t(forwardRow * W + x);
        if (y == (colour == 0 ? 6 : 1)) steps.doublePush = uint8_t((colour == 0 ? y - 2 : y + 2) * W + x);
        steps.promotes = y == (colour == 0 ? 1 : 6);
      }
      g.pawnSteps[colour][a] = steps;
    }
  // A pawn of one colour attacks a square from where a pawn of the other colour on that
  // square would capture (a step that names the square itself does not exist).
  for (int colour = 0; colour < 2; ++colour)
    for (int a = 0; a < N; ++a) {
      // At width 8, White attacks 36 from 43 and 45, where a black pawn on 36 would capture.
      g.pawnAttackers[colour][a] = 0;
      for (const int q : g.pawnSteps[1 - colour][a].captures)
        if (q != a) g.pawnAttackers[colour][a] |= squareBit<W>(q);
    }
}

template void initBoardGeometry<8>();
template void initBoardGeometry<10>();

}  // namespace tessark
