/*
 * Builds, once the board geometry exists, the lookup tables that give a slider's attacks on the
 * 8-wide board. For each square, fill derives the blocker mask, then walks every subset of it and
 * stores the attacks that raysFrom traces, at the entry the square's multiplier gives. All squares
 * share one block of storage, diagonals first and lines after them. A lookup has no table to point
 * into until buildSliderAttacks has run.
 */
#include "board/sliderattacks.h"

#include <bit>
#include <cassert>

#include "board/attacks.h"
#include "board/geometry.h"

namespace tessark {

AttackTables attackTables;

namespace {

// The multipliers, found by trying sparse random numbers until every blocker pattern of
// the square's mask indexes an entry that holds its attacks (tools/dev/find-multipliers.cpp).
constexpr uint64_t DIAGONAL_MULTIPLIERS[64] = {
    0x10102002004a1420ull, 0x8020040400584008ull, 0x10510800811201c8ull, 0x5204042080000088ull, 0x2204106880000002ull,
    0x1401042004000000ull, 0x0400880410042004ull, 0x0028208200a02020ull, 0x1500241990010e00ull, 0x8001200182020a40ull,
    0x40004101030b0000ull, 0x8002041042000100ull, 0x4010011041020038ull, 0x0000010421044000ull, 0x1500210808020a00ull,
    0x8000088400880520ull, 0x0405004010040100ull, 0x1005823210040108ull, 0x2708008102040011ull, 0x4048200404009100ull,
    0x0018104101400024ull, 0x0003000601190101ull, 0x8004803108491000ull, 0x8014241200820800ull, 0x0006e080100c3040ull,
    0x0501044a11041800ull, 0x9020300008004045ull, 0x0894080000220040ull, 0x1001010083104000ull, 0x5004030040900080ull,
    0x000400422c012400ull, 0x0002128698404812ull, 0x1010108404900440ull, 0x0928021182084100ull, 0x2006080409020024ull,
    0x1010202020180080ull, 0xa010008200202200ull, 0x2098015100019004ull, 0x0002041440810811ull, 0x802a02020000b098ull,
    0x0009015090004060ull, 0x4000821082081001ull, 0x0100210040420800ull, 0x0800004010488a00ull, 0x2000081104004040ull,
    0x4c8e029015000082ull, 0x0420340322224842ull, 0x1298260043400210ull, 0x0000822802400008ull, 0x00008a0101600000ull,
    0x3040003412080021ull, 0x3040290220884800ull, 0x4a1500401041004aull, 0x8010200282020781ull, 0x0020203142209091ull,
    0x0070300600902110ull, 0x0040808800b62048ull, 0x0000810400c44420ull, 0x00080400440c0441ull, 0x8340080020840411ull,
    0x0000000104208200ull, 0x0000800810d00080ull, 0x0400530411080200ull, 0x4040702400932244ull,
};
// Indexed by square. Each constant holds only for its own square's mask: with other masks or
// another square numbering, two patterns with different attacks could meet, and the later write in
// fill would win silently.
constexpr uint64_t LINE_MULTIPLIERS[64] = {
    0x1080004008801020ull, 0x0840092002c03000ull, 0x1900200010400900ull, 0x0880100008000480ull, 0x4200100420080200ull,
    0x8100020100080400ull, 0x0200040110886200ull, 0x0200008040220411ull, 0x0404800084400220ull, 0x0000401000402000ull,
    0x0086001081220440ull, 0x0408800800100280ull, 0x000a001201040820ull, 0x8848800200840080ull, 0x4001000100040200ull,
    0x0442000102105084ull, 0x9080010020804100ull, 0x0040404000201009ull, 0x0000808010002009ull, 0x2200090021d00100ull,
    0x0008008008040080ull, 0x0004004002010040ull, 0x0011040008015042ull, 0x00000a0001768104ull, 0x0000800080204009ull,
    0x2010004140002001ull, 0x9800200280100080ull, 0x1000100080080080ull, 0x0442000a00049020ull, 0x2100040080020080ull,
    0x0800120400900148ull, 0x0010040a00128541ull, 0x2800804000800030ull, 0x1010002000400041ull, 0x4000200011004100ull,
    0x0610008410800800ull, 0x0400802402800800ull, 0xc100020080800400ull, 0x0002000802000401ull, 0x0182085882000401ull,
    0x0220204000808000ull, 0x2860100040024022ull, 0x0001002004110040ull, 0x99101042000a0020ull, 0x0004080004008080ull,
    0x0010040002008080ull, 0x2012004881020004ull, 0x8300842444820011ull, 0x0088403882010200ull, 0x0820400080210100ull,
    0x0110910040a00300ull, 0x0801100280080480ull, 0x0242009008200600ull, 0x1002000489500200ull, 0x0040800200010080ull,
    0x0091800041000080ull, 0x0000209300488001ull, 0x04c1002414824001ull, 0x020020000b001041ull, 0x7000100004200901ull,
    0x8002002004100802ull, 0x30010002084c0007ull, 0x0888221800813004ull, 0x4000002840840112ull,
};

// Every square's table for every blocker pattern: 5,248 entries for the diagonals, 102,400
// for the lines.
constexpr int DIAGONAL_ENTRIES = 5248, LINE_ENTRIES = 102400;
uint64_t attackStorage[DIAGONAL_ENTRIES + LINE_ENTRIES];

// The squares attacked from `square` along directions First .. First + 3: each ray up to
// and with its first occupied square, that is the ray less the ray beyond that square.
template <int First>
uint64_t raysFrom(int square, uint64_t occupied) {
  const BoardGeometry<8>& g = geometry<8>;
  uint64_t set = 0;
  forEachDirection<First, 4>([&](auto direction) {
    // The direction arrives as a type, so d is a compile-time constant and can be a template
    // argument of firstStop.
    constexpr int d = decltype(direction)::value;
    const RaySet<8>& ray = g.raySets[square][d];
    // From square 56 towards 63 with a blocker on 59, the ray 57 to 63 loses 60 to 63 and keeps
    // 57, 58 and 59, the blocker included.
    set |= ray.squares & ~g.raySets[firstStop<8, d>(occupied, square, ray)][d].squares;
  });
  return set;
}

// The squares that can block a ray: all of each ray but its last square.
uint64_t blockers(int square, int first) {
  const BoardGeometry<8>& g = geometry<8>;
  uint64_t set = 0;
  // A ray's last square is attacked whether occupied or not, so leaving it out loses nothing and
  // shrinks the table: a corner's two lines need 12 bits, 4,096 entries, instead of 14 bits and
  // 16,384.
  for (int d = first; d < first + 4; ++d) set |= g.raySets[square][d].squares & ~g.raySets[square][d].last;
  return set;
}

// Returns the first unused entry, so that the next group can start there.
template <int First>
uint64_t* fill(SliderLookup* lookups, const uint64_t* multipliers, uint64_t* storage) {
  for (int square = 0; square < 64; ++square) {
    SliderLookup& lookup = lookups[square];
    lookup.mask = blockers(square, First);
    lookup.multiplier = multipliers[square];
    // Keeps as many top bits of the product as the mask has squares: 12 squares give a shift of 52
    // and indexes 0 to 4,095.
    lookup.shift = 64 - std::popcount(lookup.mask);
    lookup.attacks = storage;
    // Every subset of the mask, by the carry-rippler walk.
    uint64_t occupied = 0;
    // The empty set is both the first subset and the end mark, so the test has to come after the
    // body.
    do {
      storage[(occupied * lookup.multiplier) >> lookup.shift] = raysFrom<First>(square, occupied);
      // The subtraction carries through the bits outside the mask: for mask 1010 the walk goes
      // 0000, 0010, 1000, 1010 and back to 0000.
      occupied = (occupied - lookup.mask) & lookup.mask;
    } while (occupied != 0);
    storage += uint64_t(1) << (64 - lookup.shift);
  }
  return storage;
}

}  // namespace

// The inner fill runs first, and its result is where the line tables begin.
void buildSliderAttacks() {
  uint64_t* const end =
      fill<4>(attackTables.line, LINE_MULTIPLIERS, fill<0>(attackTables.diagonal, DIAGONAL_MULTIPLIERS, attackStorage));
  // Holds only while the entry constants equal the sum, over the squares, of two to the power of
  // the mask's size.
  assert(end == attackStorage + DIAGONAL_ENTRIES + LINE_ENTRIES);
  (void)end;
}

}  // namespace tessark
