// The squares a slider attacks along a group of its rays, given the occupied squares: one
// multiplication and one table read instead of a walk along each ray, whose end a branch
// predicts badly. The occupied squares that can block a ray of the group (its squares but
// the last) are masked out of the set and multiplied by a constant chosen for the square,
// whose top bits then index the square's own table without two blocker patterns of
// different attacks meeting. A set of two words (the 10-wide board) has a constant for each
// word, and the two products are combined by exclusive or before their top bits are taken.
//
// The groups, on both boards: the four diagonals, and the four lines. Only the attack layer
// (attacks.h) reads them.
#pragma once

#include <cstdint>

#include "board/squarebits.h"
#include "board/types.h"

namespace tessark {

// The directions of each group, bit d for direction d (see LINE_DX): the diagonals, the lines.
constexpr unsigned SLIDER_GROUPS[2] = {0x0F, 0xF0};

template <int W>
struct SliderLookup {
  static constexpr int WORDS = Board<W>::N <= 64 ? 1 : 2;  // the 64-bit words of a square set
  SquareBits<W> mask;                                      // the squares that can block a ray
  const SquareBits<W>* attacks;
  uint64_t multipliers[WORDS];
  int shift;  // 64 less the number of squares of the mask
};

template <int W>
struct AttackTables {
  SliderLookup<W> of[Board<W>::N][2];  // by square, then group
};
template <int W>
inline AttackTables<W> attackTables;

// The entry of the lookup's table for a set of occupied squares.
template <int W>
[[gnu::always_inline]] inline uint64_t sliderIndex(const SliderLookup<W>& lookup, SquareBits<W> occupied) {
  const SquareBits<W> blockers = occupied & lookup.mask;
  if constexpr (SliderLookup<W>::WORDS == 1)
    return (blockers * lookup.multipliers[0]) >> lookup.shift;
  else
    return (uint64_t(blockers) * lookup.multipliers[0] ^ uint64_t(blockers >> 64) * lookup.multipliers[1]) >>
           lookup.shift;
}

template <int W>
[[gnu::always_inline]] inline SquareBits<W> sliderAttacks(const SliderLookup<W>& lookup, SquareBits<W> occupied) {
  return lookup.attacks[sliderIndex(lookup, occupied)];
}

// Fills the tables from the board's geometry, which must be built.
template <int W>
void buildSliderAttacks();

}  // namespace tessark
