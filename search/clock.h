// The millisecond tick counter: a wrapping 32-bit count from a fixed start (a monotonic
// clock), compared only through differences so that the wrap does no harm.
#pragma once

#include <chrono>
#include <cstdint>

namespace tessark {

inline uint32_t tickCount() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace tessark
