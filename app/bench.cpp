/*
 * Runs bench positions through the engine, counting nodes and timing them. runBenchPosition turns
 * the run-time width into a template argument, search makes one run on an engine of its own, and
 * runUciBench sums the results and prints them.
 */
#include "app/bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/think.h"
#include "board/position.h"
#include "search/engine.h"

namespace tessark {

namespace {

template <int W>
BenchResult search(const BenchPosition& p, bool quiet) {
  auto engine = std::make_unique<Engine<W>>();
  if (!setupFromFen(engine->position, p.fen)) {
    // A refused position ends the whole program with status 2, so no total is printed that lacks a
    // position.
    std::fprintf(stderr, "bench: refused FEN %s\n", p.fen);
    std::exit(2);
  }
  engine->maxIterations = p.depth;
  // The clock starts after allocation and set-up, so neither counts in the seconds.
  const auto start = std::chrono::steady_clock::now();
  if (quiet)
    searchBestMove<W>(*engine, INT32_MAX, nullptr);
  else
    think(*engine, INT32_MAX);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {engine->nodeCount, seconds};
}

unsigned long long perSecond(uint64_t nodes, double seconds) {
  // A run too short to measure gives 0 instead of a division by zero; 3000000 nodes in 1.5 seconds
  // give 2000000.
  return seconds > 0 ? static_cast<unsigned long long>(double(nodes) / seconds) : 0;
}

}  // namespace

BenchResult runBenchPosition(const BenchPosition& position, bool quiet) {
  return position.width == 8 ? search<8>(position, quiet) : search<10>(position, quiet);
}

int runUciBench() {
  uint64_t nodes = 0;
  double seconds = 0;
  for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
    const BenchPosition& p = BENCH_POSITIONS[i];
    const BenchResult r = runBenchPosition(p, true);
    std::printf("position %d of %d, %s, depth %d: %llu\n", i + 1, BENCH_POSITION_COUNT,
                p.width == 8 ? "chess" : "capablanca", p.depth, static_cast<unsigned long long>(r.nodes));
    nodes += r.nodes;
    seconds += r.seconds;
  }
  std::printf("%llu nodes %llu nps\n", static_cast<unsigned long long>(nodes), perSecond(nodes, seconds));
  std::fflush(stdout);
  return 0;
}

}  // namespace tessark
