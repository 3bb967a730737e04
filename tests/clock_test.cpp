// The deadline test across the wrap of the 32-bit tick counter: a deadline is the start
// tick plus a span in wrapping arithmetic, and it must read as passed only once that span
// has elapsed, whatever the counter's value.
#include <gtest/gtest.h>

#include <memory>

#include "app/clock.h"
#include "app/think.h"
#include "board/engine.h"
#include "search/nodes.h"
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
  test::ensureTables();
  auto engine = std::make_unique<Engine<8>>();
  // Spans up to the largest signed value: with the counter past a few milliseconds,
  // start + span passes 2^31, which a plain signed comparison takes as already passed.
  for (const uint32_t span : {uint32_t(FIRST_ITERATION_SPAN), 0x7FFFFFF0u, 0x7FFFFFFFu, 2000000000u}) {
    engine->deadlineTick = int32_t(tickCount() + span);
    EXPECT_TRUE(goesOnAtClockReading(*engine)) << span;
    EXPECT_FALSE(engine->stopFlag);
  }
}

TEST(Clock, PassedDeadlinesStopTheSearch) {
  test::ensureTables();
  auto engine = std::make_unique<Engine<8>>();
  for (const uint32_t ago : {0u, 1u, 5000u, 0x3FFFFFFFu}) {
    engine->deadlineTick = int32_t(tickCount() - ago);
    EXPECT_FALSE(goesOnAtClockReading(*engine)) << ago;
    EXPECT_TRUE(engine->stopFlag);
  }
}

}  // namespace
}  // namespace tessark
