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
  // The rows of pieceSquare for the codes that occur on a board, packed (see keyRow) so that
  // make and unmake read them from a table that fits the first-level cache.
  uint64_t pieceKeys[32][N];
};

// Row of pieceKeys for a piece code: kinds 1-8 of White, kinds 1-8 of Black at 17-24.
constexpr int keyRow(PieceCode code) { return (code & 0x0F) | ((code >> 3) & 0x10); }

template <int W>
inline ZobristKeys<W> zobrist;

void resetRandom();
uint64_t rand64();

template <int W>
void initZobristKeys();

}  // namespace tessark
