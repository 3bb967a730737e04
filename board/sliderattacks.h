// The squares a slider on the 64-square board attacks along its diagonals or its lines,
// given the occupied squares: one multiplication and one table read instead of a walk
// along each ray, whose end a branch predicts badly. The occupied squares that can block a
// ray (its squares but the last) are masked out of the set and multiplied by a constant
// chosen for the square, whose top bits then index the square's own table without two
// blocker patterns of different attacks meeting. Only the attack layer (attacks.h) reads
// them.
#pragma once

#include <cstdint>

namespace tessark {

struct SliderLookup {
  uint64_t mask;  // the squares that can block a ray
  uint64_t multiplier;
  const uint64_t* attacks;
  int shift;  // 64 less the number of squares of the mask
};

struct AttackTables {
  SliderLookup diagonal[64];
  SliderLookup line[64];
};
extern AttackTables attackTables;

inline uint64_t sliderAttacks(const SliderLookup& lookup, uint64_t occupied) {
  return lookup.attacks[((occupied & lookup.mask) * lookup.multiplier) >> lookup.shift];
}

// Fills the tables from the 64-square board's geometry, which must be built.
void buildSliderAttacks();

}  // namespace tessark
