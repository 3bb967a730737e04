// Perft against the reference counts of tests/data/perft.txt, in process: here every
// count up to a few hundred thousand leaves; perft_slow_test runs the deeper ones.
#include <gtest/gtest.h>

#include "support/perft_suite.h"

namespace tessark {
namespace {

using test::FAST_LIMIT;
using test::runSuite;

TEST(Perft, ReferenceCountsUpToAFewHundredThousandLeaves) {
  EXPECT_GT(runSuite(0, FAST_LIMIT), 0);
}

TEST(Perft, DepthZeroAndBelowCountOne) {
  test::ensureTables();
  auto normal = std::make_unique<Engine<8>>();
  ASSERT_TRUE(setupFromFen(normal->position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  auto wide = std::make_unique<Engine<10>>();
  ASSERT_TRUE(setupFromFen(wide->position, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1"));
  for (int depth : {0, -1, -1000}) {
    EXPECT_EQ(perft(depth, *normal), 1u) << depth;
    EXPECT_EQ(perft(depth, *wide), 1u) << depth;
  }
  // A position without moves still counts one leaf at depth 0, and none deeper.
  ASSERT_TRUE(setupFromFen(normal->position, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
  EXPECT_EQ(perft(0, *normal), 1u);
  EXPECT_EQ(perft(1, *normal), 0u);
  EXPECT_EQ(perft(5, *normal), 0u);
}

}  // namespace
}  // namespace tessark
