// Node accounting at its limits. The deadline test across the wrap of the 32-bit tick counter: a deadline is the start
// tick plus a span in wrapping arithmetic, and it must read as passed only once that span
// has elapsed, whatever the counter's value.
#include <gtest/gtest.h>

#include <memory>

#include "app/think.h"
#include "search/clock.h"
#include "search/engine.h"
#include "search/nodes.h"
#include "search/pvs.h"
#include "support/tables.h"

namespace tessark {
namespace {

// Drives enterNode to its next clock reading and reports whether the search goes on.
bool goesOnAtClockReading(Engine<8>& engine) {
  engine.clockCheckCounter = CLOCK_CHECK_INTERVAL - 1;
  engine.stopFlag = false;
  return enterNode(engine, 0);
}

TEST(Clock, DeadlinesFarAheadHoldWhateverTheCounterReads) {
  auto engine = test::freshEngine<8>();
  // Spans up to the largest signed value: with the counter past a few milliseconds,
  // start + span passes 2^31, which a plain signed comparison takes as already passed.
  for (const uint32_t span : {0x3FFFFFFFu, 0x7FFFFFF0u, 0x7FFFFFFFu, 2000000000u}) {
    engine->deadlineTick = int32_t(tickCount() + span);
    EXPECT_TRUE(goesOnAtClockReading(*engine)) << span;
    EXPECT_FALSE(engine->stopFlag);
  }
}

TEST(Clock, PassedDeadlinesStopTheSearch) {
  auto engine = test::freshEngine<8>();
  for (const uint32_t ago : {0u, 1u, 5000u, 0x3FFFFFFFu}) {
    engine->deadlineTick = int32_t(tickCount() - ago);
    EXPECT_FALSE(goesOnAtClockReading(*engine)) << ago;
    EXPECT_TRUE(engine->stopFlag);
  }
}

}  // namespace
}  // namespace tessark

namespace tessark {
namespace {

// Once the deadline has stopped a search, every further node is refused at once, so a
// stopped think unwinds in a few nodes however deep its iteration was.
TEST(Clock, AStoppedSearchRefusesEveryFurtherNode) {
  auto engine = test::freshEngine<8>();
  engine->deadlineTick = int32_t(tickCount() - 10u);
  EXPECT_FALSE(goesOnAtClockReading(*engine));
  const uint64_t nodes = engine->nodeCount;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(enterNode(*engine, 1));
  EXPECT_EQ(engine->nodeCount, nodes);
}

// A search called while stopped returns at once, even with the deadline far away (as it
// is between two clock readings): in a mating line whose iterations are cheap, a deadline
// falling in a deep iteration otherwise cost seconds of unwinding past a 108 ms budget.
TEST(Clock, ADeepSearchStartedWhileStoppedReturnsAtOnce) {
  auto engine = test::engineAt<10>("10/3RP5/k9/1NP2pPp2/2P4P2/3K6/3B6/r9 b - - 0 80");
  engine->deadlineTick = int32_t(tickCount() + 0x3FFFFFFFu);
  engine->stopFlag = true;
  const uint64_t nodes = engine->nodeCount;
  EXPECT_EQ(searchPv(*engine, 40 * PLY_UNIT, 1, -SCORE_INFINITE, SCORE_INFINITE), -SCORE_INFINITE);
  EXPECT_EQ(searchNonPv(*engine, 40 * PLY_UNIT, 1, -1, 0, true), -SCORE_INFINITE);
  EXPECT_EQ(engine->nodeCount, nodes);
}

}  // namespace
}  // namespace tessark

namespace tessark {
namespace {

// Full-width nodes at the far end of the per-ply records answer with the quiescence
// search, whatever depth is left, so that no node touches a record past the last one
// (a run of checks keeps the depth from falling; the sanitizer build checks the bounds).
TEST(PlyRecords, FullWidthNodesAtTheLastPliesStayInsideTheRecords) {
  auto engine = test::engineAt<10>("k9/10/1Q1Q1Q1Q2/10/2Q1Q1Q1Q1/10/10/6K3 b - - 0 1");
  engine->deadlineTick = int32_t(tickCount() + 0x3FFFFFFFu);
  for (int ply = PV_LENGTH - 3; ply < PLY_RECORD_COUNT + 4; ++ply) {
    engine->stopFlag = false;
    const int pv = searchPv(*engine, 6 * PLY_UNIT, ply, -SCORE_INFINITE, SCORE_INFINITE);
    const int nonPv = searchNonPv(*engine, 6 * PLY_UNIT, ply, -1, 0, true);
    EXPECT_GE(pv, -SCORE_INFINITE) << ply;
    EXPECT_LE(nonPv, SCORE_INFINITE) << ply;
    EXPECT_TRUE(positionIsConsistent(engine->position)) << ply;
  }
}

}  // namespace
}  // namespace tessark
