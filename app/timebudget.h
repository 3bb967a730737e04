// The think budgets both front ends compute from what the interface says of the clock: the
// xboard program from "time" and "st", the UCI program from "wtime"/"btime" and "movetime".
// The same remaining time or time per move gives the same budget in both.
#pragma once

#include <cstdint>

namespace tessark {

// The think budget until the first "time". Interfaces that keep clocks send "time" before
// every move; one that plays an untimed game never does, and a think on the old budget of
// 2000000000 ms never ended. Five seconds a move is what a person waiting at an untimed
// board accepts, and ample for a sound move.
constexpr int32_t INITIAL_TIME_BUDGET = 5000;
// Taken off a fixed time per move: what a think can run past its budget (the last clock
// check, unwinding the search, writing the move), with room to spare.
constexpr int32_t FIXED_TIME_MARGIN = 50;

// The engine's remaining time in centiseconds to the think's budget in milliseconds (4 %
// of it, less 100 ms for the interface), clamped to 0 .. 2^31-1.
inline int32_t timeBudgetFromCentiseconds(long long centiseconds) {
  // Beyond 1e17 the budget is clamped anyway; below it the product fits in 64 bits.
  constexpr long long bound = 100000000000000000LL;
  centiseconds = centiseconds > bound ? bound : centiseconds < -bound ? -bound : centiseconds;
  const long long budget = centiseconds * 10 / 25 - 100;
  if (budget < 0) return 0;
  if (budget > INT32_MAX) return INT32_MAX;
  return int32_t(budget);
}

// A fixed time per move in milliseconds to the think's budget (less FIXED_TIME_MARGIN),
// clamped to 0 .. 2^31-1.
inline int32_t timeBudgetFromMilliseconds(long long milliseconds) {
  if (milliseconds > INT32_MAX + 0LL + FIXED_TIME_MARGIN) return INT32_MAX;
  const long long budget = milliseconds - FIXED_TIME_MARGIN;
  return budget < 0 ? 0 : int32_t(budget);
}

// The same, for a time per move in seconds ("st").
inline int32_t timeBudgetFromSeconds(long long seconds) {
  if (seconds < 0) return 0;
  if (seconds > (INT32_MAX + 0LL + FIXED_TIME_MARGIN) / 1000) return INT32_MAX;
  return timeBudgetFromMilliseconds(seconds * 1000);
}

}  // namespace tessark
