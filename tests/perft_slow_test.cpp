// Perft against the deep reference counts of tests/data/perft.txt: every count above the
// few hundred thousand leaves that perft_test runs (about a minute in a release build).
#include <gtest/gtest.h>

#include <limits>

#include "support/perft_suite.h"

namespace tessark {
namespace {

using test::FAST_LIMIT;
using test::runSuite;

TEST(PerftSlow, DeepReferenceCounts) { EXPECT_GT(runSuite(FAST_LIMIT + 1, std::numeric_limits<uint64_t>::max()), 0); }

}  // namespace
}  // namespace tessark
