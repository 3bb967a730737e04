// Sets of squares as bits: bit s stands for square s. One machine word holds the 64
// squares of the 8-wide board; the 80 of the 10-wide board take a 128-bit integer.
//
// The position keeps the occupied squares of each colour this way (Position::occupied),
// so that the first piece along a ray is found with a mask and one bit scan instead of a
// walk square by square, whose end a branch predicts badly.
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/types.h"

namespace tessark {

__extension__ typedef unsigned __int128 SquareBits128;

template <int W>
using SquareBits = std::conditional_t<Board<W>::N <= 64, uint64_t, SquareBits128>;

// Each square's bit, read from a table on the 80-square board, where a shift of the
// 128-bit integer takes several instructions and a branch-free select.
template <int W>
struct SquareBitTable {
  SquareBits<W> bit[Board<W>::N];
  constexpr SquareBitTable() : bit() {
    for (int s = 0; s < Board<W>::N; ++s) bit[s] = SquareBits<W>(1) << s;
  }
};
template <int W>
inline constexpr SquareBitTable<W> SQUARE_BITS{};

template <int W>
constexpr SquareBits<W> squareBit(int square) {
  if constexpr (Board<W>::N <= 64)
    return SquareBits<W>(1) << square;
  else
    return SQUARE_BITS<W>.bit[square];
}

// The lowest and the highest square of a set that is not empty. Both are free of branches:
// a scan whose end depends on the board would be predicted badly. (On the 80-square set the
// word that holds the answer is picked with a mask.)
template <int W>
inline int lowestSquare(SquareBits<W> set) {
  if constexpr (Board<W>::N <= 64) {
    return __builtin_ctzll(set);
  } else {
    const uint64_t low = uint64_t(set), high = uint64_t(set >> 64);
    const int inLow = __builtin_ctzll(low | uint64_t(1) << 63);
    const int inHigh = 64 + __builtin_ctzll(high | uint64_t(1) << 63);
    const int pickHigh = -int(low == 0);
    return (inLow & ~pickHigh) | (inHigh & pickHigh);
  }
}

template <int W>
inline int highestSquare(SquareBits<W> set) {
  if constexpr (Board<W>::N <= 64) {
    return 63 - __builtin_clzll(set);
  } else {
    const uint64_t low = uint64_t(set), high = uint64_t(set >> 64);
    const int inLow = 63 - __builtin_clzll(low | 1);
    const int inHigh = 127 - __builtin_clzll(high | 1);
    const int pickHigh = -int(high != 0);
    return (inLow & ~pickHigh) | (inHigh & pickHigh);
  }
}

// The squares of one row as a set.
template <int W>
constexpr SquareBits<W> rowBits(int row) {
  return ((SquareBits<W>(1) << W) - 1) << (row * W);
}

// How many squares a word of a set holds, in a few word operations: the portable build has
// no population-count instruction, and the library's count is then a call.
inline int wordSquareCount(uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555;
  word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return int((word * 0x0101010101010101) >> 56);
}

// How many squares a set holds.
template <int W>
[[gnu::always_inline]] inline int squareCount(SquareBits<W> set) {
  if constexpr (Board<W>::N <= 64)
    return wordSquareCount(set);
  else
    return wordSquareCount(uint64_t(set)) + wordSquareCount(uint64_t(set >> 64));
}

// f(square) for each square of a set, lowest first: each word of the set in turn.
template <int W, class F>
inline void forEachSquare(SquareBits<W> set, F&& f) {
  if constexpr (Board<W>::N <= 64) {
    for (; set != 0; set &= set - 1) f(__builtin_ctzll(set));
  } else {
    for (uint64_t word = uint64_t(set); word != 0; word &= word - 1) f(__builtin_ctzll(word));
    for (uint64_t word = uint64_t(set >> 64); word != 0; word &= word - 1) f(64 + __builtin_ctzll(word));
  }
}

// The geometry's directions (LINE_DX, LINE_DY) whose steps raise the square number: a ray
// in one of them meets its nearest square as its lowest bit, in the others as its highest.
constexpr bool RAY_ASCENDS[8] = {true, false, true, false, true, false, false, true};

}  // namespace tessark
