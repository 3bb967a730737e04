// Shared pieces of the fuzz targets: an invariant check that stops the run at once, and a
// field-by-field comparison of two positions.
#pragma once

#include <cstdint>
#include <cstring>

#include "board/position.h"

namespace tessark::fuzz {

// The most nodes a search of a fuzz target enters: one ply of a crowded 10 x 8 position
// (twenty pieces that each promote or take) can otherwise run for minutes in a fuzz build.
constexpr uint64_t FUZZ_SEARCH_NODES = 20000;

// libFuzzer reports a trap as a crash and keeps the input that caused it.
#define FUZZ_CHECK(condition)           \
  do {                                  \
    if (!(condition)) __builtin_trap(); \
  } while (0)

template <typename T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every field of the position, compared as stored (padding left out), history included.
template <int W>
bool samePosition(const Position<W>& a, const Position<W>& b) {
  return a.hash == b.hash && sameBytes(a.board, b.board) && sameBytes(a.pieceIndex, b.pieceIndex) &&
         a.epSquare == b.epSquare && a.sideToMove == b.sideToMove && a.halfmoveClock == b.halfmoveClock &&
         sameBytes(a.castlingRights, b.castlingRights) && a.material == b.material &&
         a.pieceMaterial == b.pieceMaterial && sameBytes(a.pieceList, b.pieceList) && a.pieceCount == b.pieceCount &&
         sameBytes(a.kingSquare, b.kingSquare) && sameBytes(a.history, b.history) && a.historyCount == b.historyCount;
}

// Kings of one colour on the board.
template <int W>
int kingCount(const Position<W>& pos, int colour) {
  int n = 0;
  for (int s = 0; s < Board<W>::N; ++s) n += pos.board[s] == makeCode(colour, KING);
  return n;
}

// The same, but the piece list only as a set (make and unmake may reorder its slots), and
// a king square only for a colour with exactly one king: with two kings of a colour, the
// square recorded is whichever king moved last.
template <int W>
bool samePositionUpToListOrder(const Position<W>& a, const Position<W>& b) {
  if (a.pieceCount != b.pieceCount) return false;
  for (int colour = 0; colour < 2; ++colour)
    if (kingCount(a, colour) == 1 && a.kingSquare[colour] != b.kingSquare[colour]) return false;
  for (int i = 0; i < a.pieceCount; ++i) {
    const int s = a.pieceList[i];
    if (s < 0 || s >= Board<W>::N || b.pieceIndex[s] < 0 || b.pieceIndex[s] >= b.pieceCount ||
        b.pieceList[b.pieceIndex[s]] != s)
      return false;
  }
  return a.hash == b.hash && sameBytes(a.board, b.board) && a.epSquare == b.epSquare && a.sideToMove == b.sideToMove &&
         a.halfmoveClock == b.halfmoveClock && sameBytes(a.castlingRights, b.castlingRights) &&
         a.material == b.material && a.pieceMaterial == b.pieceMaterial && a.historyCount == b.historyCount &&
         std::memcmp(a.history, b.history, sizeof(uint64_t) * size_t(a.historyCount)) == 0;
}

}  // namespace tessark::fuzz
