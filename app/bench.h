// The search's signature: a fixed set of positions of both variants, each searched to a
// fixed depth by a fresh engine with a practically endless budget, so that the nodes they
// take depend on the search alone, not on the clock, the machine or the order of the
// positions. search-bench prints the total as "Bench: N"; tessark-uci's "bench" word as the
// last line "N nodes M nps", as testing frameworks read it.
#pragma once

#include <cstdint>

namespace tessark {

struct BenchPosition {
  int width;
  const char* fen;
  int depth;
};

// Start positions, middlegames and endgames of both variants.
constexpr BenchPosition BENCH_POSITIONS[] = {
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
constexpr int BENCH_POSITION_COUNT = int(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);

struct BenchResult {
  uint64_t nodes;
  double seconds;
};

// Searches one bench position with a fresh engine, through the think (thinking lines and
// "move" line on standard output) or, with quiet, through the bare search.
BenchResult runBenchPosition(const BenchPosition& position, bool quiet);

// tessark-uci's "bench": every position searched quietly, one line each, then the last
// line "N nodes M nps". Returns the exit status (0).
int runUciBench();

}  // namespace tessark
