/*
 * Starts the engine with fork and exec, its standard input and output tied to pipes, and gathers
 * what it writes. The one-shot run and the stepwise child both start in spawnEngine, which hands
 * over the pid and the parent's two pipe ends; the caller then closes those ends and reaps the
 * process. Reads wait in poll against a steady-clock deadline, so a silent engine does not hold
 * them past the limit.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tessark::test {

namespace {

struct Spawned {
  pid_t pid;
  int in;   // the engine's standard input, to write to
  int out;  // its standard output, to read from
};

Spawned spawnEngine(const char* binary, bool ignoreSigpipe) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // An ignored signal stays ignored across exec, and the parent ignores SIGPIPE after its first
    // spawn, so the default has to be set explicitly.
    signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // If the child kept toChild[1], it would hold its own input open and never see end of file.
    for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    execl(binary, binary, static_cast<char*>(nullptr));
    // _exit skips the exit handlers and stdio buffers inherited from the test; 127 then shows up
    // as the exit status.
    _exit(127);
  }
  close(toChild[0]);
  // While the parent held this write end, reading the output would never reach end of file.
  close(fromChild[1]);
  // The test itself must survive writing to an engine that has gone.
  signal(SIGPIPE, SIG_IGN);
  return {pid, toChild[1], fromChild[0]};
}

// Exit code 3 gives 3; death by SIGKILL (9) gives 137.
int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string withoutThinkingTimes(const std::string& output) {
  std::string out;
  for (const std::string& line : splitLines(output)) {
    if (line.rfind("    ", 0) != 0) {  // not a thinking line
      out += line + "\n";
      continue;
    }
    std::istringstream fields(line);
    std::string field;
    // Field 2, counted from 0, is dropped: "    5 31 12 900 e2e4" becomes "5 31 900 e2e4 ", with a
    // trailing blank.
    for (int k = 0; fields >> field; ++k)
      if (k != 2) out += field + " ";
    out += "\n";
  }
  return out;
}

EngineRun runEngine(const std::string& input, double timeoutSeconds, const char* binary) {
  const Spawned child = spawnEngine(binary, false);
  const pid_t pid = child.pid;
  // A blocking write of a long input could deadlock with an engine that is itself blocked on a
  // full output pipe.
  fcntl(child.in, F_SETFL, O_NONBLOCK);

  EngineRun run{"", -1, false};
  size_t written = 0;
  bool inputOpen = true;
  if (input.empty()) {
    close(child.in);
    inputOpen = false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // poll skips a negative descriptor and reports no events for it, so a closed input drops out.
    pollfd fds[2] = {{child.out, POLLIN, 0}, {inputOpen ? child.in : -1, POLLOUT, 0}};
    if (poll(fds, 2, int(left.count())) < 0) continue;
    if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(child.in, input.data() + written, input.size() - written);
      if (n > 0) written += size_t(n);
      if (n < 0 || written == input.size()) {
        close(child.in);
        inputOpen = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      const ssize_t n = read(child.out, buffer, sizeof buffer);
      // Zero is end of file, the normal way out of the loop.
      if (n <= 0) break;
      run.output.append(buffer, size_t(n));
    }
  }
  if (inputOpen) close(child.in);
  close(child.out);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitStatus = exitStatus(status);
  return run;
}

EngineChild::EngineChild(bool ignoreSigpipe, const char* binary) {
  const Spawned child = spawnEngine(binary, ignoreSigpipe);
  pid_ = child.pid;
  in_ = child.in;
  out_ = child.out;
}

EngineChild::~EngineChild() {
  closeInput();
  closeOutput();
  // A status_ of 0 or more means waitForExit has already reaped the child, and its pid may belong
  // to another process.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool EngineChild::send(const std::string& text) { return write(in_, text.data(), text.size()) == ssize_t(text.size()); }

void EngineChild::closeInput() {
  if (in_ >= 0) close(in_);
  // The -1 makes a repeated close harmless; the destructor closes both streams again.
  in_ = -1;
}

void EngineChild::closeOutput() {
  if (out_ >= 0) close(out_);
  out_ = -1;
}

void EngineChild::signalChild(int sig) { kill(pid_, sig); }

bool EngineChild::readUntil(const std::string& text, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The search covers all output so far, so text that arrived earlier matches without a read.
  while (output_.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || out_ < 0) return false;
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, int(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, size_t(n));
  }
  return true;
}

int EngineChild::waitForExit(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // WNOHANG yields 0 while the child runs; keeping the status tells the destructor there is
    // nothing left to kill.
    if (waitpid(pid_, &status, WNOHANG) == pid_) return status_ = exitStatus(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

}  // namespace tessark::test
