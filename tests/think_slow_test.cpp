// Deep searches against recorded thinking output: with the iteration count capped at the
// deepest recorded depth, a fresh engine must print the recorded lines field for field
// (all but the time column) and then play the first move of the last line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "search/engine.h"
#include "support/engine_process.h"
#include "support/tables.h"
#include "support/uci.h"

namespace tessark {
namespace {

// Columns of a thinking line: depth, marks and score in the first 24 characters, then
// the time field (8 characters and a blank), then nodes and the PV.
constexpr size_t TIME_START = 24;
constexpr size_t TIME_END = 33;

struct Recorded {
  std::string variant;
  std::string fen;
  std::vector<std::string> lines;
  int deepest = 0;
};

std::vector<Recorded> readRecordedSearches() {
  std::ifstream in(std::string(TESSARK_TEST_DATA) + "/think-lines.txt");
  std::vector<Recorded> result;
  std::string line;
  while (std::getline(in, line)) {
    const std::string marker = "# input: variant ";
    if (line.rfind(marker, 0) == 0) {
      // "# input: variant V / setboard FEN / go / quit"
      Recorded r;
      const std::string rest = line.substr(marker.size());
      r.variant = rest.substr(0, rest.find(' '));
      const size_t fenStart = rest.find("setboard ") + 9;
      r.fen = rest.substr(fenStart, rest.find(" / go") - fenStart);
      result.push_back(r);
    } else if (!line.empty() && line[0] != '#' && !result.empty()) {
      result.back().lines.push_back(line);
      result.back().deepest = std::max(result.back().deepest, std::stoi(line.substr(0, 12)));
    }
  }
  return result;
}

using tessark::test::splitLines;

// Every field of a thinking line except the time.
std::string withoutTime(const std::string& line) {
  if (line.size() < TIME_END) return line;
  return line.substr(0, TIME_START) + "|" + line.substr(TIME_END);
}

template <int W>
std::string thinkToDepth(const std::string& fen, int depth) {
  return test::thinkOutput(*test::engineAt<W>(fen), depth);
}

std::string thinkToDepth(const Recorded& r, int depth) {
  return r.variant == "capablanca" ? thinkToDepth<10>(r.fen, depth) : thinkToDepth<8>(r.fen, depth);
}

class RecordedThink : public testing::TestWithParam<int> {};

TEST_P(RecordedThink, PrintsTheRecordedLinesAndPlaysTheirMove) {
  const std::vector<Recorded> all = readRecordedSearches();
  ASSERT_EQ(all.size(), 4u) << "reference data not found or changed";
  const Recorded& r = all[size_t(GetParam())];
  SCOPED_TRACE(r.variant + " " + r.fen);
  ASSERT_FALSE(r.lines.empty());

  const std::vector<std::string> printed = splitLines(thinkToDepth(r, r.deepest));
  ASSERT_EQ(printed.size(), r.lines.size() + 1);
  for (size_t i = 0; i < r.lines.size(); ++i) {
    EXPECT_EQ(withoutTime(printed[i]), withoutTime(r.lines[i])) << "line " << i + 1;
    ASSERT_GE(printed[i].size(), TIME_END);
    EXPECT_EQ(printed[i][TIME_END - 1], ' ');
  }
  // The PV of the last line starts with the move played.
  const std::string& last = r.lines.back();
  const size_t pvStart = last.find_first_not_of(' ', last.find(' ', last.find_first_not_of(' ', TIME_END)));
  const std::string firstMove = last.substr(pvStart, last.find(' ', pvStart) - pvStart);
  EXPECT_EQ(printed.back(), "move " + firstMove);
}

// The UCI program searches the same tree: "position fen" and "go depth" print the recorded
// lines as "info" lines, field for field, and end with their move.
TEST_P(RecordedThink, TheUciProgramPrintsTheSameLines) {
  const std::vector<Recorded> all = readRecordedSearches();
  ASSERT_EQ(all.size(), 4u) << "reference data not found or changed";
  const Recorded& r = all[size_t(GetParam())];
  SCOPED_TRACE(r.variant + " " + r.fen);
  std::string recorded;
  for (const std::string& line : r.lines) recorded += line + "\n";
  const std::string& last = r.lines.back();
  const size_t pvStart = last.find_first_not_of(' ', last.find(' ', last.find_first_not_of(' ', TIME_END)));
  recorded += "move " + last.substr(pvStart, last.find(' ', pvStart) - pvStart) + "\n";
  const std::string select = r.variant == "capablanca" ? "setoption name UCI_Variant value capablanca\n" : "";
  const std::string printed =
      test::uciConverse(select + "position fen " + r.fen + "\ngo depth " + std::to_string(r.deepest) + "\n", 1800);
  EXPECT_EQ(printed, test::asUciOutput(recorded));
}

INSTANTIATE_TEST_SUITE_P(ReferenceInputs, RecordedThink, testing::Range(0, 4));

// Two fresh engines searching the same position to the same depth do the same work.
TEST(ThinkDeterminism, FreshEnginesPrintIdenticalNodeCounts) {
  const char* fens8[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
  for (const char* fen : fens8) {
    const std::string first = thinkToDepth<8>(fen, 8);
    const std::string second = thinkToDepth<8>(fen, 8);
    const auto a = splitLines(first), b = splitLines(second);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(withoutTime(a[i]), withoutTime(b[i])) << fen << " line " << i;
  }
  const char* fen10 = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";
  const auto a = splitLines(thinkToDepth<10>(fen10, 7)), b = splitLines(thinkToDepth<10>(fen10, 7));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(withoutTime(a[i]), withoutTime(b[i])) << "line " << i;
}

}  // namespace
}  // namespace tessark
