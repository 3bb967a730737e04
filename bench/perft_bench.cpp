// perft-bench: the speed of move generation and make/unmake, measured by perft from the
// two start positions (orthodox to depth 6, Capablanca to depth 5) and from Kiwipete (to
// depth 5, a middlegame full of captures, castling, checks and en passant), and compared in
// the same run with Stockfish and Fairy-Stockfish on the same trees when they are installed.
// Each side's time is the best of several runs, to keep the noise of a busy machine out, and
// the two sides take turns, so that a slow spell of the machine does not fall on one alone.
//
//   perft-bench [--normal-depth N] [--capablanca-depth N] [--kiwipete-depth N] [--runs N]
//               [--no-peers]
//
// A depth of 0 leaves that position out.
// The counts of the peers must equal ours; a mismatch is reported and makes the exit
// status 1. Missing a speed target is only reported: the figures are for the developer.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commandloop.h"
#include "board/perft.h"
#include "board/position.h"
#include "search/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Timing {
  uint64_t count = 0;
  double seconds = 0;  // best of the runs
};

// Keeps the better of two timings of the same tree.
void keepBest(Timing& best, const Timing& run, bool first) {
  if (first || run.seconds < best.seconds) best = run;
}

// The count alone, kept out of line so that a profiler can count it by this name (the
// instruction-count gate counts only what runs inside benchPerft).
template <int W>
[[gnu::noinline]] uint64_t benchPerft(tessark::Engine<W>& engine, int depth) {
  return tessark::perft(depth, engine.position);
}

template <int W>
Timing timeOurPerft(tessark::Engine<W>& engine, int depth) {
  const Clock::time_point start = Clock::now();
  const uint64_t count = benchPerft(engine, depth);
  return {count, secondsSince(start)};
}

// The first executable of that name on PATH, else in /usr/games.
std::optional<std::string> findProgram(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::string all = path;
    size_t begin = 0;
    while (begin <= all.size()) {
      size_t end = all.find(':', begin);
      if (end == std::string::npos) end = all.size();
      dirs.push_back(end > begin ? all.substr(begin, end - begin) : ".");
      begin = end + 1;
    }
  }
  dirs.push_back("/usr/games");
  for (const std::string& dir : dirs) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A UCI engine running as a child process, spoken to through two pipes.
class UciPeer {
 public:
  explicit UciPeer(const std::string& program) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      close(toChild[0]);
      close(toChild[1]);
      close(fromChild[0]);
      close(fromChild[1]);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid_ < 0) {
      close(toChild[1]);
      close(fromChild[0]);
      return;
    }
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }

  ~UciPeer() {
    if (in_) {
      send("quit");
      std::fclose(in_);
    }
    if (out_) std::fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  UciPeer(const UciPeer&) = delete;
  UciPeer& operator=(const UciPeer&) = delete;

  bool started() const { return in_ && out_; }

  void send(const std::string& command) {
    std::fputs((command + "\n").c_str(), in_);
    std::fflush(in_);
  }

  // Reads lines until one starts with `prefix` and returns it; nothing at end of output.
  std::optional<std::string> readUntil(const char* prefix) {
    char line[4096];
    const size_t length = std::strlen(prefix);
    while (std::fgets(line, sizeof line, out_)) {
      if (std::strncmp(line, prefix, length) == 0) return std::string(line);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
};

// Starts a peer, sets it up and checks that it answers.
bool preparePeer(UciPeer& peer, const std::vector<std::string>& setup) {
  if (!peer.started()) return false;
  peer.send("uci");
  if (!peer.readUntil("uciok")) return false;
  for (const std::string& command : setup) peer.send(command);
  return true;
}

// Times one "go perft" in a peer that is already set up; the clock runs from the command
// to the "Nodes searched" line, so start-up and set-up are not counted.
std::optional<Timing> timePeerPerft(UciPeer& peer, const char* fen, int depth) {
  peer.send(std::string("position fen ") + fen);
  peer.send("isready");
  if (!peer.readUntil("readyok")) return std::nullopt;
  const Clock::time_point start = Clock::now();
  peer.send("go perft " + std::to_string(depth));
  const std::optional<std::string> line = peer.readUntil("Nodes searched");
  const double seconds = secondsSince(start);
  if (!line) return std::nullopt;
  const char* colon = std::strchr(line->c_str(), ':');
  return Timing{colon ? std::strtoull(colon + 1, nullptr, 10) : 0, seconds};
}

void printTiming(const char* who, int depth, const Timing& t) {
  std::printf("  %-16s depth %d  count %12llu  %8.3f s  %7.2f M leaves/s\n", who, depth,
              static_cast<unsigned long long>(t.count), t.seconds,
              t.seconds > 0 ? double(t.count) / t.seconds / 1e6 : 0.0);
}

struct Comparison {
  const char* title;
  const char* peerName;
  std::vector<std::string> peerSetup;
  double target;  // our time may be at most this many times the peer's
};

// Times one variant, our runs and the peer's taking turns so that a change in the load of
// the machine falls on both alike, and prints the figures; false when a peer's count
// differs from ours.
template <int W>
bool compare(const Comparison& c, const char* fen, int depth, bool usePeers, int runs) {
  if (depth <= 0) return true;
  auto engine = std::make_unique<tessark::Engine<W>>();
  if (!tessark::setupFromFen(engine->position, fen)) {
    std::fprintf(stderr, "perft-bench: refused FEN %s\n", fen);
    std::exit(2);
  }
  const std::optional<std::string> program = usePeers ? findProgram(c.peerName) : std::nullopt;
  std::unique_ptr<UciPeer> peer;
  bool peerAnswers = false;
  if (program) {
    peer = std::make_unique<UciPeer>(*program);
    peerAnswers = preparePeer(*peer, c.peerSetup);
  }
  Timing ours, theirs;
  for (int run = 0; run < runs; ++run) {
    keepBest(ours, timeOurPerft(*engine, depth), run == 0);
    if (!peerAnswers) continue;
    const std::optional<Timing> timing = timePeerPerft(*peer, fen, depth);
    if (timing)
      keepBest(theirs, *timing, run == 0);
    else
      peerAnswers = false;
  }

  std::printf("%s\n", c.title);
  printTiming("tessark", depth, ours);
  if (!usePeers) return true;
  if (!program) {
    std::printf("  %-16s not found on PATH or in /usr/games\n", c.peerName);
    return true;
  }
  if (!peerAnswers) {
    std::printf("  %-16s gave no perft result (%s)\n", c.peerName, program->c_str());
    return true;
  }
  printTiming(c.peerName, depth, theirs);
  if (theirs.count != ours.count) {
    std::printf("  COUNT MISMATCH: tessark %llu, %s %llu\n", static_cast<unsigned long long>(ours.count), c.peerName,
                static_cast<unsigned long long>(theirs.count));
    return false;
  }
  const double ratio = ours.seconds / theirs.seconds;
  std::printf("  time ratio tessark / %s = %.2f (target at most %.2f): %s\n", c.peerName, ratio, c.target,
              ratio <= c.target ? "met" : "MISSED");
  return true;
}

int readDepth(int argc, char** argv, int& i) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "perft-bench: %s needs a number\n", argv[i]);
    std::exit(2);
  }
  return std::atoi(argv[++i]);
}

}  // namespace

int main(int argc, char** argv) {
  int normalDepth = 6;
  int capablancaDepth = 5;
  int kiwipeteDepth = 5;
  int runs = 3;
  bool usePeers = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--normal-depth") {
      normalDepth = readDepth(argc, argv, i);
    } else if (arg == "--capablanca-depth") {
      capablancaDepth = readDepth(argc, argv, i);
    } else if (arg == "--kiwipete-depth") {
      kiwipeteDepth = readDepth(argc, argv, i);
    } else if (arg == "--runs") {
      runs = readDepth(argc, argv, i);
      if (runs < 1) runs = 1;
    } else if (arg == "--no-peers") {
      usePeers = false;
    } else {
      std::fprintf(stderr,
                   "usage: perft-bench [--normal-depth N] [--capablanca-depth N] [--kiwipete-depth N] [--runs N] "
                   "[--no-peers]\n");
      return 2;
    }
  }
  // A peer that dies must not take the benchmark with it.
  std::signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  tessark::initBoardTables();
  std::printf("perft-bench: best of %d runs per side, the two sides taking turns\n", runs);

  bool countsAgree = compare<8>({"orthodox start position", "stockfish", {}, 1.5}, tessark::STANDARD_START, normalDepth,
                                usePeers, runs);
  countsAgree &= compare<10>(
      {"Capablanca start position", "fairy-stockfish", {"setoption name UCI_Variant value capablanca"}, 0.12},
      tessark::CAPABLANCA_START, capablancaDepth, usePeers, runs);
  countsAgree &= compare<8>({"Kiwipete", "stockfish", {}, 2.0}, KIWIPETE, kiwipeteDepth, usePeers, runs);
  return countsAgree ? 0 : 1;
}
