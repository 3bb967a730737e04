/*
 * Fills the key tables from one shared generator state, so the order of the draws fixes every key:
 * adding, dropping or moving one changes the keys after it.
 */
#include "board/zobrist.h"

#include <initializer_list>

namespace tessark {

namespace {
uint32_t randomState = 0;

uint32_t draw() {
  randomState = randomState * 214013u + 2531011u;
  return (randomState >> 16) & 0x7FFF;
}
}  // namespace

void resetRandom() { randomState = 0; }

// Five draws of 15 bits make 75, so the first, shifted up by 60 in all, keeps only its lowest 4
// bits.
uint64_t rand64() {
  uint64_t x = draw();
  for (int i = 0; i < 4; ++i) x = (x << 15) ^ draw();
  return x;
}

template <int W>
void initZobristKeys() {
  ZobristKeys<W>& z = zobrist<W>;
  resetRandom();
  z.blackToMove = rand64();
  for (int code = 0; code < 256; ++code)
    for (int s = 0; s < Board<W>::N; ++s) z.pieceSquare[code][s] = (code & 0x7F) ? rand64() : 0;
  for (int file = 0; file < W; ++file) z.enPassantFile[file] = rand64();
  for (int side = 0; side < 2; ++side) {
    z.castling[side][0] = 0;
    for (int v = 1; v < 4; ++v) z.castling[side][v] = rand64();
  }
}

template void initZobristKeys<8>();
template void initZobristKeys<10>();

}  // namespace tessark
