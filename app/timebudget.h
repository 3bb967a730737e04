// The think budgets the front ends compute from what the interface says of the clock: the
// xboard program from "time" and "st", the UCI program from "movetime" in the same way, and
// from "wtime"/"btime" with their increments and "movestogo" by a rule of its own.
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

// The UCI program's budget for one move from the clock the interface sends: the side to
// move's remaining time T, its increment I (both in milliseconds) and the moves to the next
// time control M (0 when the game has none). With H = M capped at CLOCK_HORIZON (H =
// CLOCK_HORIZON when M is 0) and the move overhead V that each move costs beyond its think
// (the interface's and the operating system's share, "Move Overhead"):
//
//   budget = min((T + I * (H - 1) - V * (H + 2)) / H,  T * 8 / 10 - V),  at least 0.
//
// The first term shares the time left, with the increments still to come, among the moves
// to the horizon, keeping back the overhead of each of them and two more; the second keeps
// a fifth of the clock in hand, whatever the increment or the moves to go. The budget is
// the search's deadline: the move comes at most a clock check and the unwinding later.
constexpr int32_t DEFAULT_MOVE_OVERHEAD = 10;
constexpr int CLOCK_HORIZON = 40;

inline int32_t uciTimeBudget(long long remaining, long long increment, long long movesToGo, long long overhead) {
  constexpr long long bound = 1000000000000LL;  // beyond 30 years every term saturates
  const auto clamp = [](long long v) { return v > bound ? bound : v < -bound ? -bound : v; };
  remaining = clamp(remaining);
  increment = clamp(increment) < 0 ? 0 : clamp(increment);
  overhead = clamp(overhead) < 0 ? 0 : clamp(overhead);
  const long long horizon = movesToGo > 0 && movesToGo < CLOCK_HORIZON ? movesToGo : CLOCK_HORIZON;
  const long long share = (remaining + increment * (horizon - 1) - overhead * (horizon + 2)) / horizon;
  const long long reserve = remaining * 8 / 10 - overhead;
  const long long budget = share < reserve ? share : reserve;
  if (budget < 0) return 0;
  return budget > INT32_MAX ? INT32_MAX : int32_t(budget);
}

}  // namespace tessark
