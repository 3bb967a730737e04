// The UCI program's time allocation: a pure function of the clock, so its figures are
// checked here, and the games that show it never loses on time are played by
// tools/match/referee.py.
#include <gtest/gtest.h>

#include <climits>

#include "app/timebudget.h"

namespace tessark {
namespace {

TEST(UciTimeBudget, SharesTheClockWithTheIncrementsToCome) {
  struct Case {
    long long time, increment, movesToGo, overhead;
    int32_t budget;
  };
  const Case table[] = {
      // 1 s + 0.1 s: (1000 + 3900 - 420) / 40.
      {1000, 100, 0, 10, 112},
      // Sudden death 10 s: (10000 - 420) / 40; the increment raises it.
      {10000, 0, 0, 10, 239},
      {10000, 100, 0, 10, 337},
      // 40 moves in 10 s, at the start and with a few moves left.
      {10000, 0, 40, 10, 239},
      {3000, 0, 5, 10, 586},
      // The last move before the control: the reserve (a fifth of the clock) holds.
      {1000, 0, 1, 10, 790},
      // A larger overhead is kept back from every move to the horizon.
      {1000, 100, 0, 50, 70},
  };
  for (const Case& c : table)
    EXPECT_EQ(uciTimeBudget(c.time, c.increment, c.movesToGo, c.overhead), c.budget)
        << c.time << " + " << c.increment << " mtg " << c.movesToGo << " overhead " << c.overhead;
}

// Whatever the clock, a move leaves time on it: the budget never exceeds what remains less
// the overhead, and a clock at or below the overhead gives 0 (iteration 1 only).
TEST(UciTimeBudget, NeverSpendsTheWholeClock) {
  for (long long time : {-5000LL, 0LL, 5LL, 10LL, 11LL, 30LL, 100LL, 999LL, 60000LL, 7200000LL})
    for (long long increment : {0LL, 10LL, 100LL, 5000LL})
      for (long long movesToGo : {0LL, 1LL, 2LL, 40LL, 100LL}) {
        const int32_t budget = uciTimeBudget(time, increment, movesToGo, DEFAULT_MOVE_OVERHEAD);
        EXPECT_GE(budget, 0);
        EXPECT_LE(budget, time > DEFAULT_MOVE_OVERHEAD ? time - DEFAULT_MOVE_OVERHEAD : 0)
            << time << " + " << increment << " mtg " << movesToGo;
      }
  // Absurd clocks saturate instead of overflowing.
  EXPECT_EQ(uciTimeBudget(LLONG_MAX, LLONG_MAX, 0, 0), INT32_MAX);
  EXPECT_EQ(uciTimeBudget(LLONG_MIN, LLONG_MIN, LLONG_MIN, LLONG_MIN), 0);
}

}  // namespace
}  // namespace tessark
