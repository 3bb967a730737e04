// Runs the built engine as a child process, as an interface would: the transcript goes to
// its standard input, and everything it writes on standard output comes back.
#pragma once

#include <string>

namespace tessark::test {

struct EngineRun {
  std::string output;  // everything written on standard output
  int exitStatus;      // exit code, or 128 + signal number when killed by a signal
  bool timedOut;       // killed after the time limit
};

// Feeds `input` to a fresh engine process, closes its standard input, and waits at most
// timeoutSeconds for it to end.
EngineRun runEngine(const std::string& input, double timeoutSeconds = 60.0);

}  // namespace tessark::test
