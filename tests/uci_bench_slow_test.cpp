// "tessark-uci bench" as engine testing frameworks read it: OpenBench's client takes the
// node count and the speed from the last lines that match its patterns, after turning every
// character that is neither a letter nor a digit into a blank. The node count must be the
// search's signature, the same on every machine; tools/check/openbench.py checks the same
// from the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/bench.h"
#include "support/engine_process.h"
#include "support/tables.h"

namespace tessark {
namespace {

struct Reading {
  long long nodes = -1, speed = -1;
};

Reading readAsOpenBench(const std::string& output) {
  const std::regex nodes(R"((\d+\s+nodes)|(nodes\s+\d+)|(nodes searched\s+\d+))", std::regex::icase);
  const std::regex speed(R"((\d+\s+nps)|(nps\s+\d+)|(nodes second\s+\d+))", std::regex::icase);
  const auto digits = [](const std::string& text) {
    std::string d;
    for (const char c : text)
      if (c >= '0' && c <= '9') d += c;
    return std::stoll(d);
  };
  Reading r;
  std::vector<std::string> lines = test::splitLines(output);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    std::string plain = *line;
    for (char& c : plain)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = ' ';
    std::smatch m;
    if (r.nodes < 0 && std::regex_search(plain, m, nodes)) r.nodes = digits(m.str());
    if (r.speed < 0 && std::regex_search(plain, m, speed)) r.speed = digits(m.str());
  }
  return r;
}

TEST(UciBench, OpenBenchReadsTheSignature) {
  std::string output;
  {
    FILE* pipe = popen((std::string(TESSARK_UCI_BINARY) + " bench").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << output;
  }
  test::ensureTables();
  uint64_t signature = 0;
  for (const BenchPosition& p : BENCH_POSITIONS) signature += runBenchPosition(p, true).nodes;
  const Reading r = readAsOpenBench(output);
  EXPECT_EQ(r.nodes, static_cast<long long>(signature)) << output;
  EXPECT_GT(r.speed, 0) << output;
  // The last line alone says both, so no earlier line can be taken for either.
  const std::vector<std::string> lines = test::splitLines(output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), std::to_string(signature) + " nodes " + std::to_string(r.speed) + " nps");
  // The parser itself, on the other forms it knows.
  EXPECT_EQ(readAsOpenBench("Nodes searched  : 123\nNodes/second    : 45\n").nodes, 123);
  EXPECT_EQ(readAsOpenBench("Nodes searched  : 123\nNodes/second    : 45\n").speed, 45);
  EXPECT_EQ(readAsOpenBench("bench: 7 nodes\n9 nodes 8 nps\n").nodes, 9);
}

// Any other command-line word is refused; the xboard program takes no arguments at all.
TEST(UciBench, OtherArgumentsAreRefused) {
  FILE* pipe = popen((std::string(TESSARK_UCI_BINARY) + " perft 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  EXPECT_EQ(std::string(buffer, n), "usage: tessark-uci [bench]\n");
  EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 2);
}

}  // namespace
}  // namespace tessark
