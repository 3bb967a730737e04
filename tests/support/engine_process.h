// Runs the built engine as a child process, as an interface would: the transcript goes to
// its standard input, and everything it writes on standard output comes back.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tessark::test {

struct EngineRun {
  std::string output;  // everything written on standard output
  int exitStatus;      // exit code, or 128 + signal number when killed by a signal
  bool timedOut;       // killed after the time limit
};

// The lines of an engine's output, without their line feeds.
std::vector<std::string> splitLines(const std::string& text);

// The output with the time column of every thinking line removed (the fields of such a line
// joined by single blanks); other lines as they are.
std::string withoutThinkingTimes(const std::string& output);

// The engine's answer to a word that is neither a command nor a legal move.
inline std::string illegal(const std::string& word) { return "Illegal move: " + word + "\n"; }

// Feeds `input` to a fresh engine process (the xboard program unless another `binary` is
// named), closes its standard input, and waits at most timeoutSeconds for it to end.
EngineRun runEngine(const std::string& input, double timeoutSeconds = 60.0, const char* binary = TESSARK_BINARY);

// An engine process whose standard input and output the test holds, for conversations in
// steps: signals between commands, streams closed one at a time. The child starts with
// SIGPIPE at its default or, with ignoreSigpipe, ignored (as a parent may pass it on).
class EngineChild {
 public:
  explicit EngineChild(bool ignoreSigpipe = false, const char* binary = TESSARK_BINARY);
  ~EngineChild();
  EngineChild(const EngineChild&) = delete;
  EngineChild& operator=(const EngineChild&) = delete;

  pid_t pid() const { return pid_; }
  bool send(const std::string& text);
  void closeInput();
  void closeOutput();
  void signalChild(int sig);
  // Reads until `text` has arrived somewhere in the output (true) or the time is up.
  bool readUntil(const std::string& text, double seconds);
  // The exit status (128 + signal when killed), or -1 when still running after `seconds`.
  int waitForExit(double seconds);
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int status_ = -1;
  std::string output_;
};

}  // namespace tessark::test
