/*
 * Runs the built engine once and checks both variants' depth-2 counts, 400 and 784.
 */
#include <gtest/gtest.h>

#include "support/engine_process.h"

using tessark::test::runEngine;

TEST(Smoke, PerftFromTheStartPositions) {
  const auto run = runEngine("perft 2\nvariant capablanca\nnew\nvariant capablanca\nperft 2\nquit\n");
  EXPECT_EQ(run.output, "400\n784\n");
  EXPECT_EQ(run.exitStatus, 0);
}
