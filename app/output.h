// Every reply goes out through writeOutput, whole, at once (standard output is unbuffered).
// Once the interface has closed its end there is nobody left to play for: a write that
// fails ends the program quietly, also when SIGPIPE is ignored (an ignored signal is
// inherited from the parent process), and on Windows, which has no SIGPIPE: there a write
// to a closed pipe simply fails.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace tessark {

inline void writeOutput(const char* text, size_t length) {
  if (std::fwrite(text, 1, length, stdout) != length) std::_Exit(0);
}

}  // namespace tessark
