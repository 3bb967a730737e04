// search-bench: the search's signature. Searches a fixed set of positions of both variants
// to a fixed depth each, through the same think driver that the protocol uses, and prints
// the nodes of each search and their total as "Bench: N". Every search has a fresh engine
// and a practically endless time budget, so the total depends on the search alone: not on
// the clock, the machine or the order of the positions. A commit that changes the search
// on purpose records the new total in its message; a pure refactor keeps it.
//
//   search-bench [--thinking] [--shallower N]
//
// The thinking output and "move" lines of the searches go to /dev/null unless --thinking
// is given; the summary is written on standard output in either case. --shallower N
// searches every position N plies less deep (at least 1): a short, fixed piece of the same
// work, which the instruction-count gate runs under valgrind. Its total is not the
// signature, so the last line then reads "Bench (N plies shallower): M".
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/bench.h"
#include "app/commandloop.h"
#include "app/think.h"
#include "board/position.h"
#include "search/engine.h"

namespace {

using tessark::BENCH_POSITIONS;
using tessark::BenchPosition;

struct SearchResult {
  uint64_t nodes;
  double seconds;
};

// The search alone, kept out of line so that a profiler can count it by this name
// (the instruction-count gate counts only what runs inside benchSearch).
template <int W>
[[gnu::noinline]] void benchSearch(tessark::Engine<W>& engine) {
  tessark::think(engine, INT32_MAX);
}

template <int W>
SearchResult search(const BenchPosition& p, int depth) {
  auto engine = std::make_unique<tessark::Engine<W>>();
  if (!tessark::setupFromFen(engine->position, p.fen)) {
    std::fprintf(stderr, "search-bench: refused FEN %s\n", p.fen);
    std::exit(2);
  }
  engine->maxIterations = depth;
  const auto start = std::chrono::steady_clock::now();
  benchSearch(*engine);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {engine->nodeCount, seconds};
}

// Sends standard output to /dev/null while the searches run, and back afterwards.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) {
      std::fprintf(stderr, "search-bench: cannot redirect standard output\n");
      std::exit(2);
    }
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

// A count of plies, 0 to 99, and nothing else.
bool parsePlies(const char* text, int& plies) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 99) return false;
  plies = int(value);
  return true;
}

double perSecond(uint64_t nodes, double seconds) { return seconds > 0 ? double(nodes) / seconds : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  bool showThinking = false;
  int shallower = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--thinking") == 0) {
      showThinking = true;
    } else if (std::strcmp(argv[i], "--shallower") == 0 && i + 1 < argc && parsePlies(argv[i + 1], shallower)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: search-bench [--thinking] [--shallower N]\n");
      return 2;
    }
  }
  tessark::initBoardTables();

  constexpr int COUNT = tessark::BENCH_POSITION_COUNT;
  SearchResult results[COUNT];
  int depths[COUNT];
  {
    std::unique_ptr<QuietStdout> quiet;
    if (!showThinking) quiet = std::make_unique<QuietStdout>();
    for (int i = 0; i < COUNT; ++i) {
      const BenchPosition& p = BENCH_POSITIONS[i];
      const int depth = p.depth - shallower > 1 ? p.depth - shallower : 1;
      depths[i] = depth;
      if (showThinking) std::printf("position %d: %s, depth %d\n", i + 1, p.fen, depth);
      results[i] = p.width == 8 ? search<8>(p, depth) : search<10>(p, depth);
    }
  }

  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (int i = 0; i < COUNT; ++i) {
    const BenchPosition& p = BENCH_POSITIONS[i];
    std::printf("%2d  %-10s depth %2d  nodes %10llu  nps %9.0f  %s\n", i + 1, p.width == 8 ? "normal" : "capablanca",
                depths[i], static_cast<unsigned long long>(results[i].nodes),
                perSecond(results[i].nodes, results[i].seconds), p.fen);
    totalNodes += results[i].nodes;
    totalSeconds += results[i].seconds;
  }
  std::printf("Time: %.3f s\n", totalSeconds);
  std::printf("Nodes/second: %.0f\n", perSecond(totalNodes, totalSeconds));
  if (shallower == 0)
    std::printf("Bench: %llu\n", static_cast<unsigned long long>(totalNodes));
  else
    std::printf("Bench (%d plies shallower): %llu\n", shallower, static_cast<unsigned long long>(totalNodes));
  return 0;
}
