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

#include "app/commandloop.h"
#include "app/think.h"
#include "board/position.h"
#include "search/engine.h"

namespace {

struct BenchPosition {
  int width;
  const char* fen;
  int depth;
};

// Start positions, middlegames and endgames of both variants.
constexpr BenchPosition POSITIONS[] = {
    {8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 11},
    {8, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 10},
    {8, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 10},
    {8, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
    {8, "8/5pk1/6p1/8/3R4/6P1/5PK1/r7 w - - 0 1", 18},
    {10, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1", 10},
    {10, "rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11", 11},
    {10, "10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78", 8},
    {10, "10/2p2k2p1/10/3a6/10/6C3/2P2K2P1/10 w - - 0 1", 12},
};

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

  constexpr int COUNT = int(sizeof POSITIONS / sizeof POSITIONS[0]);
  SearchResult results[COUNT];
  int depths[COUNT];
  {
    std::unique_ptr<QuietStdout> quiet;
    if (!showThinking) quiet = std::make_unique<QuietStdout>();
    for (int i = 0; i < COUNT; ++i) {
      const BenchPosition& p = POSITIONS[i];
      const int depth = p.depth - shallower > 1 ? p.depth - shallower : 1;
      depths[i] = depth;
      if (showThinking) std::printf("position %d: %s, depth %d\n", i + 1, p.fen, depth);
      results[i] = p.width == 8 ? search<8>(p, depth) : search<10>(p, depth);
    }
  }

  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (int i = 0; i < COUNT; ++i) {
    const BenchPosition& p = POSITIONS[i];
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
