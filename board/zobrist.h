// Hashing keys: a 64-bit key per (piece code, square), per en-passant file, per side's
// castling-rights value, and one for Black to move. They come from a fixed 32-bit linear
// congruential generator restarted for each width, so both widths share their first keys
// and every run of the program hashes every position alike.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace tessark {

template <int W>
struct ZobristKeys {
  static constexpr int N = Board<W>::N;
  uint64_t blackToMove;
  uint64_t pieceSquare[256][N];  // rows of empty codes (0 and 128) are zero
  uint64_t enPassantFile[W];
  uint64_t castling[2][4];  // [side][rights value]; value 0 is zero
};

template <int W>
inline ZobristKeys<W> zobrist;

void resetRandom();
uint64_t rand64();

template <int W>
void initZobristKeys();

}  // namespace tessark
