// Sets of squares as bits: bit s stands for square s. One machine word holds the 64
// squares of the 8-wide board; the 80 of the 10-wide board take a 128-bit integer. The
// choice is made once, in SquareBits; each representation has its own few operations
// (SquareWords), and everything else is written once over both.
//
// The position keeps the occupied squares of each colour and of each piece code this way
// (Position::occupied, Position::pieces), for the attack layer (attacks.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/types.h"

namespace tessark {

__extension__ typedef unsigned __int128 SquareBits128;

template <int W>
using SquareBits = std::conditional_t<Board<W>::N <= 64, uint64_t, SquareBits128>;

// How many squares a word holds, in a few word operations: the portable build has no
// population-count instruction, and the library's count is then a call. WebAssembly has
// one, which every engine compiles to the processor's own.
#if defined(__wasm__)
constexpr bool HAS_POPCOUNT = true;
#else
constexpr bool HAS_POPCOUNT = false;
#endif
inline int wordSquareCount(uint64_t word) {
  if constexpr (HAS_POPCOUNT) return __builtin_popcountll(word);
  word -= (word >> 1) & 0x5555555555555555;
  word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return int((word * 0x0101010101010101) >> 56);
}

// The operations that depend on the representation. The lowest and the highest square of a
// set that is not empty are found free of branches: a scan whose end depends on the board
// would be predicted badly. (In a two-word set the word that holds the answer is picked with
// a mask.)
template <class Bits>
struct SquareWords;

template <>
struct SquareWords<uint64_t> {
  static constexpr uint64_t bit(int square) { return uint64_t(1) << square; }
  static int lowest(uint64_t set) { return __builtin_ctzll(set); }
  static int highest(uint64_t set) { return 63 - __builtin_clzll(set); }
  static int count(uint64_t set) { return wordSquareCount(set); }
  template <class F>
  static void forEach(uint64_t set, F&& f) {
    for (; set != 0; set &= set - 1) f(__builtin_ctzll(set));
  }
};

// Each square's bit in a two-word set, read from a table: a shift of the 128-bit integer
// takes several instructions and a branch-free select (and on WebAssembly a call).
struct SquareBitTable {
  SquareBits128 of[128];
  constexpr SquareBitTable() : of() {
    for (int s = 0; s < 128; ++s) of[s] = SquareBits128(1) << s;
  }
};
inline constexpr SquareBitTable SQUARE_BITS{};

template <>
struct SquareWords<SquareBits128> {
  static constexpr SquareBits128 bit(int square) { return SQUARE_BITS.of[square]; }
  static int lowest(SquareBits128 set) {
    const uint64_t low = uint64_t(set), high = uint64_t(set >> 64);
    const int inLow = __builtin_ctzll(low | uint64_t(1) << 63);
    const int inHigh = 64 + __builtin_ctzll(high | uint64_t(1) << 63);
    const int pickHigh = -int(low == 0);
    return (inLow & ~pickHigh) | (inHigh & pickHigh);
  }
  static int highest(SquareBits128 set) {
    const uint64_t low = uint64_t(set), high = uint64_t(set >> 64);
    const int inLow = 63 - __builtin_clzll(low | 1);
    const int inHigh = 127 - __builtin_clzll(high | 1);
    const int pickHigh = -int(high != 0);
    return (inLow & ~pickHigh) | (inHigh & pickHigh);
  }
  // Both words are counted in pairs of bits and in nibbles apart, and then together: a
  // nibble of the sum counts at most 8 squares.
  [[gnu::always_inline]] static int count(SquareBits128 set) {
    if constexpr (HAS_POPCOUNT) return __builtin_popcountll(uint64_t(set)) + __builtin_popcountll(uint64_t(set >> 64));
    const auto nibbles = [](uint64_t word) {
      word -= (word >> 1) & 0x5555555555555555;
      return (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
    };
    uint64_t word = nibbles(uint64_t(set)) + nibbles(uint64_t(set >> 64));
    word = (word & 0x0F0F0F0F0F0F0F0F) + ((word >> 4) & 0x0F0F0F0F0F0F0F0F);
    return int((word * 0x0101010101010101) >> 56);
  }
  // Each word in turn.
  template <class F>
  static void forEach(SquareBits128 set, F&& f) {
    for (uint64_t word = uint64_t(set); word != 0; word &= word - 1) f(__builtin_ctzll(word));
    for (uint64_t word = uint64_t(set >> 64); word != 0; word &= word - 1) f(64 + __builtin_ctzll(word));
  }
};

template <int W>
constexpr SquareBits<W> squareBit(int square) {
  return SquareWords<SquareBits<W>>::bit(square);
}
template <int W>
inline int lowestSquare(SquareBits<W> set) {
  return SquareWords<SquareBits<W>>::lowest(set);
}
template <int W>
inline int highestSquare(SquareBits<W> set) {
  return SquareWords<SquareBits<W>>::highest(set);
}
// How many squares a set holds.
template <int W>
[[gnu::always_inline]] inline int squareCount(SquareBits<W> set) {
  return SquareWords<SquareBits<W>>::count(set);
}
// f(square) for each square of a set, lowest first.
template <int W, class F>
inline void forEachSquare(SquareBits<W> set, F&& f) {
  SquareWords<SquareBits<W>>::forEach(set, f);
}

// The squares of one row as a set.
template <int W>
constexpr SquareBits<W> rowBits(int row) {
  return ((SquareBits<W>(1) << W) - 1) << (row * W);
}

}  // namespace tessark
