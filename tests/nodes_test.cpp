// Node accounting and the PV table: the ply state at each node, the clock checks, the
// principal variation copied up from the child.
#include <gtest/gtest.h>

#include "search/clock.h"
#include "search/engine.h"
#include "search/nodes.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::freshEngine;

TEST(NodeAccounting, UpdatePvCopiesTheChildRow) {
  auto engine = freshEngine<8>();
  PlyRecord* r = engine->plyRecords;
  // Ordinary case: the child's row and its terminator follow the move.
  r[4].pv[4] = 41;
  r[4].pv[5] = 42;
  r[4].pv[6] = 0;
  r[4].pv[7] = 99;
  r[3].pv[7] = 555;
  updatePv(*engine, 3, 30);
  EXPECT_EQ(r[3].pv[3], 30u);
  EXPECT_EQ(r[3].pv[4], 41u);
  EXPECT_EQ(r[3].pv[5], 42u);
  EXPECT_EQ(r[3].pv[6], 0u);
  EXPECT_EQ(r[3].pv[7], 555u);  // nothing copied past the terminator

  // Empty child row: the move and a 0 behind it.
  r[11].pv[11] = 0;
  r[10].pv[11] = 123;
  r[10].pv[12] = 124;
  updatePv(*engine, 10, 7);
  EXPECT_EQ(r[10].pv[10], 7u);
  EXPECT_EQ(r[10].pv[11], 0u);
  EXPECT_EQ(r[10].pv[12], 124u);

  // The last rows: at ply 121 only the move; at ply 120 index 121 comes from row 121 and
  // the copy ends at the row's end.
  updatePv(*engine, 121, 1210);
  EXPECT_EQ(r[121].pv[121], 1210u);
  updatePv(*engine, 120, 1200);
  EXPECT_EQ(r[120].pv[120], 1200u);
  EXPECT_EQ(r[120].pv[121], 1210u);
}

TEST(NodeAccounting, EnterNodeResetsThePlyStateAndCounts) {
  auto engine = freshEngine<8>();
  engine->deadlineTick = int32_t(tickCount() + 0x3FFFFFFFu);
  PlyRecord* r = engine->plyRecords;
  r[5].pv[5] = 9;
  r[5].reduced = true;
  r[7].mateKiller = r[7].killers[0] = r[7].killers[1] = 3;
  r[6].killers[0] = 4;
  EXPECT_TRUE(enterNode(*engine, 5));
  EXPECT_EQ(r[5].pv[5], 0u);
  EXPECT_FALSE(r[5].reduced);
  EXPECT_EQ(r[7].mateKiller, 0u);
  EXPECT_EQ(r[7].killers[0], 0u);
  EXPECT_EQ(r[7].killers[1], 0u);
  EXPECT_EQ(r[6].killers[0], 4u);  // the child's killers stay
  EXPECT_EQ(engine->nodeCount, 1u);
  EXPECT_EQ(engine->clockCheckCounter, 1);
}

TEST(NodeAccounting, ClockIsReadEveryThousandEntries) {
  auto engine = freshEngine<8>();
  engine->deadlineTick = int32_t(tickCount() - 5000u);  // already passed
  engine->clockCheckCounter = 998;
  EXPECT_TRUE(enterNode(*engine, 0));
  EXPECT_FALSE(engine->stopFlag);
  EXPECT_FALSE(enterNode(*engine, 0));  // second entry reads the clock
  EXPECT_TRUE(engine->stopFlag);
  EXPECT_EQ(engine->clockCheckCounter, 0);
  EXPECT_EQ(engine->nodeCount, 2u);

  // From a fresh count, a passed deadline is seen only at the 1000th entry.
  engine->stopFlag = false;
  for (int i = 1; i < 1000; ++i) ASSERT_TRUE(enterNode(*engine, 1)) << i;
  EXPECT_FALSE(engine->stopFlag);
  EXPECT_FALSE(enterNode(*engine, 1));
  EXPECT_TRUE(engine->stopFlag);
  EXPECT_EQ(engine->nodeCount, 1002u);

  // A deadline ahead: the reading resets the counter and the search goes on.
  engine->stopFlag = false;
  engine->deadlineTick = int32_t(tickCount() + 100000u);
  engine->clockCheckCounter = 999;
  EXPECT_TRUE(enterNode(*engine, 1));
  EXPECT_EQ(engine->clockCheckCounter, 0);
  EXPECT_FALSE(engine->stopFlag);
}

}  // namespace
}  // namespace tessark
