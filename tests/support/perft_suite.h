// The reference perft suite of tests/data/perft.txt, read and run in process: the fast and
// the slow perft test programs each run the counts of one range.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/legal.h"
#include "board/perft.h"
#include "search/engine.h"
#include "search/root.h"
#include "support/tables.h"

namespace tessark::test {

// Counts up to this many leaves run in perft_test, the rest in perft_slow_test.
constexpr uint64_t FAST_LIMIT = 300000;

// Reads the reference suite: lines "variant;FEN;depth:count;...", '#' starting a comment.
struct PerftCase {
  std::string variant, fen;
  int depth;
  uint64_t count;
  int line;
};

inline std::vector<PerftCase> readSuite() {
  std::ifstream in(std::string(TESSARK_TEST_DATA) + "/perft.txt");
  EXPECT_TRUE(in.good()) << "cannot read perft.txt";
  std::vector<PerftCase> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    if (fields.size() < 3 || (fields[0] != "normal" && fields[0] != "capablanca")) {
      ADD_FAILURE() << "perft.txt line " << number << " is malformed: " << line;
      continue;
    }
    for (size_t i = 2; i < fields.size(); ++i) {
      const size_t colon = fields[i].find(':');
      if (colon == std::string::npos) {
        ADD_FAILURE() << "perft.txt line " << number << " has a bad count: " << fields[i];
        continue;
      }
      cases.push_back({fields[0], fields[1], std::stoi(fields[i].substr(0, colon)),
                       std::stoull(fields[i].substr(colon + 1)), number});
    }
  }
  return cases;
}

template <int W>
void runCase(Engine<W>& engine, const PerftCase& c) {
  if (!setupFromFen(engine.position, c.fen)) {
    ADD_FAILURE() << c.variant << " \"" << c.fen << "\" is refused";
    return;
  }
  const uint64_t hash = engine.position.hash;
  const uint64_t got = perft(c.depth, engine.position);
  if (got != c.count)
    ADD_FAILURE() << c.variant << " \"" << c.fen << "\" depth " << c.depth << ": expected " << c.count << ", got "
                  << got << " (perft.txt line " << c.line << ")";
  EXPECT_EQ(engine.position.hash, hash) << c.fen;
  EXPECT_TRUE(positionIsConsistent(engine.position)) << c.fen;
}

// Runs every case whose count lies in [low, high]; returns how many ran.
inline int runSuite(uint64_t low, uint64_t high) {
  ensureTables();
  auto normal = std::make_unique<Engine<8>>();
  auto capablanca = std::make_unique<Engine<10>>();
  int ran = 0;
  for (const PerftCase& c : readSuite()) {
    if (c.count < low || c.count > high) continue;
    if (c.variant == "normal")
      runCase(*normal, c);
    else
      runCase(*capablanca, c);
    ++ran;
  }
  return ran;
}

}  // namespace tessark::test
