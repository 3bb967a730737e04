// "tessark-uci bench" as engine testing frameworks read it: OpenBench's client takes the
// node count and the speed from the last lines that match its patterns, after turning every
// character that is neither a letter nor a digit into a blank (tools/check/openbench.py
// applies the patterns themselves; this reading covers the forms they take here). The node count must be the
// search's signature, the same on every machine; tools/check/openbench.py checks the same
// from the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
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

// The first match in a line's words, left to right, of "N word", "word N" or "word second
// N", as the client's patterns (\d+\s+nodes)|(nodes\s+\d+)|(nodes searched\s+\d+) and
// (\d+\s+nps)|(nps\s+\d+) find it in what we print; -1 when none matches.
long long firstMatch(const std::vector<std::string>& words, const std::string& word, const std::string& second) {
  const auto number = [](const std::string& w) {
    const bool digits = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? std::stoll(w) : -1LL;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    if (i + 1 < words.size() && words[i + 1] == word && number(words[i]) >= 0) return number(words[i]);
    if (words[i] != word) continue;
    if (i + 1 < words.size() && number(words[i + 1]) >= 0) return number(words[i + 1]);
    if (!second.empty() && i + 2 < words.size() && words[i + 1] == second && number(words[i + 2]) >= 0)
      return number(words[i + 2]);
  }
  return -1;
}

// From the last line up, each line's characters that are neither letters nor digits made
// blanks, case ignored; the first line that matches gives each figure.
Reading readAsOpenBench(const std::string& output) {
  Reading r;
  std::vector<std::string> lines = test::splitLines(output);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : *line + " ") {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        word += char(std::tolower(static_cast<unsigned char>(c)));
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
    if (r.nodes < 0) r.nodes = firstMatch(words, "nodes", "searched");
    if (r.speed < 0) r.speed = firstMatch(words, "nps", "");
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
  // The reading itself, on the other forms the client knows.
  EXPECT_EQ(readAsOpenBench("Nodes searched  : 123\nNPS : 45\n").nodes, 123);
  EXPECT_EQ(readAsOpenBench("Nodes searched  : 123\nNPS : 45\n").speed, 45);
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
