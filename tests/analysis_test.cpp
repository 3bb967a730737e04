// Analysis mode, the depth limit "sd", "hint" and "bk", end to end: each transcript goes to
// the built engine and everything it writes is compared, the time columns aside.
//
// Piped lines are all there when an analysis begins, so each waits for the analysis search
// to end: with "sd" every transcript here is deterministic.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/engine_process.h"

namespace {

using tessark::test::EngineChild;
using tessark::test::illegal;
using tessark::test::runEngine;
using tessark::test::splitLines;

constexpr const char* MIDDLE_GAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9";
constexpr const char* CAPABLANCA_MIDDLE =
    "r1abqkb1nr/pppp1ppppp/2n2c4/4p5/4P5/2N2C4/PPPP1PPPPP/R1ABQKB1NR w KQkq - 4 4";
constexpr const char* CAPABLANCA_START = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";
constexpr const char* MATED = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";
constexpr const char* STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
constexpr const char* LONG_BUDGET = "time 100000000\n";

std::string run(const std::string& input) {
  const auto r = runEngine(input, 120);
  EXPECT_FALSE(r.timedOut) << input;
  EXPECT_EQ(r.exitStatus, 0) << input;
  return r.output;
}

bool isThinkingLine(const std::string& line) { return line.rfind("    ", 0) == 0; }

// The line's fields, one blank between them, with field `blank` replaced by `mark`.
std::string withField(const std::string& line, size_t blank, const char* mark) {
  std::istringstream in(line);
  std::string field, result;
  for (size_t i = 0; in >> field; ++i) {
    if (i > 0) result += ' ';
    result += i == blank ? std::string_view(mark) : std::string_view(field);
  }
  return result;
}

// The time column of thinking lines and of "stat01" replies becomes "T" (and the fields of
// those lines are set one blank apart).
std::string withoutTimes(const std::string& output) {
  std::string result;
  for (const std::string& line : splitLines(output)) {
    if (isThinkingLine(line))
      result += withField(line, 2, "T");
    else if (line.rfind("stat01: ", 0) == 0)
      result += withField(line, 1, "T");
    else
      result += line;
    result += "\n";
  }
  return result;
}

// The thinking lines of an output, without their time column.
std::string thinkingLines(const std::string& output) {
  std::string result;
  for (const std::string& line : splitLines(output))
    if (isThinkingLine(line)) result += withField(line, 2, "T") + "\n";
  return result;
}

// Each run of thinking lines shrinks to one "lines to depth D" (D the deepest); every
// other line stays, "stat01" without its node count.
std::string outline(const std::string& output) {
  std::string result;
  int deepest = 0, previous = 0;
  for (const std::string& line : splitLines(output)) {
    if (isThinkingLine(line)) {
      // A search that begins after another one begins again at depth 1.
      const int depth = std::stoi(line);
      if (depth < previous) result += "lines to depth " + std::to_string(deepest) + "\n";
      deepest = depth < previous ? depth : std::max(deepest, depth);
      previous = depth;
      continue;
    }
    previous = 0;
    if (deepest > 0) result += "lines to depth " + std::to_string(deepest) + "\n";
    deepest = 0;
    result += (line.rfind("stat01: ", 0) == 0 ? withField(withField(line, 1, "T"), 2, "N") : line) + "\n";
  }
  if (deepest > 0) result += "lines to depth " + std::to_string(deepest) + "\n";
  return result;
}

// The moves of the last thinking line of an output.
std::vector<std::string> lastLineMoves(const std::string& output) {
  std::string last;
  for (const std::string& line : splitLines(output))
    if (isThinkingLine(line)) last = line;
  std::istringstream in(last);
  std::string field;
  std::vector<std::string> moves;
  for (int i = 0; in >> field; ++i)
    if (i >= 4) moves.push_back(field);
  return moves;
}

TEST(Analysis, PrintsTheLinesOfAThinkToTheSameDepth) {
  struct Case {
    const char* setup;
    int depth;
  };
  const std::string middle = std::string("setboard ") + MIDDLE_GAME + "\n";
  const std::string capablanca = std::string("new\nvariant capablanca\nsetboard ") + CAPABLANCA_MIDDLE + "\n";
  const Case table[] = {
      {"", 6},
      {"force\ne2e4\n", 6},
      {middle.c_str(), 5},
      {"new\nvariant capablanca\n", 5},
      {capablanca.c_str(), 4},
      {"variant capablanca\n", 7},  // the 10-wide board's position from start-up
  };
  for (const Case& c : table) {
    const std::string limit = "sd " + std::to_string(c.depth) + "\n";
    SCOPED_TRACE(std::string(c.setup) + limit);
    const std::string thought = run(std::string(c.setup) + LONG_BUDGET + limit + "go\nquit\n");
    const std::string analysed = run(std::string(c.setup) + limit + "analyze\nquit\n");
    ASSERT_NE(thinkingLines(thought), "");
    EXPECT_EQ(thinkingLines(analysed), thinkingLines(thought));
    EXPECT_EQ(withoutTimes(analysed), thinkingLines(analysed)) << "an analysis plays no move";
    EXPECT_EQ(std::stoi(splitLines(thinkingLines(analysed)).back()), c.depth);
  }
}

TEST(Analysis, CommandsDuringAnalysis) {
  struct Case {
    std::string input;
    std::string expected;  // outline of the output
  };
  const std::string start = "lines to depth 2\n";
  const Case table[] = {
      // Moves are made and analysed; an illegal one is refused and the analysis stays.
      {"analyze\ne2e4\ne2e4\nperft 1\nexit\n", start + start + illegal("e2e4") + "20\n"},
      // Take-backs: undo one ply, remove two.
      {"analyze\ne2e4\ne7e5\nundo\nperft 1\nremove\nperft 1\nexit\n",
       start + start + start + start + "20\n" + start + "20\n"},
      // "setboard" sets up and analyses; a refused text changes nothing. ("new" would lift
      // the depth limit: it is tried with lines that arrive during the analysis.)
      {std::string("analyze\nsetboard ") + MIDDLE_GAME + "\nsetboard nonsense\nperft 1\nexit\n",
       start + start + "tellusererror Illegal position\n32\n"},
      // "." reports the finished search: depth 2, no move left of the 20.
      {"analyze\n.\nexit\n", start + "stat01: T N 2 0 20\n"},
      // The routine words, "?", "hint" and "bk" change nothing.
      {"analyze\n?\nhint\ntime 500\notim 500\npost\nbk\nexit\nperft 1\n",
       start + " Tessark has no opening book.\n\n20\n"},
      // Mate and stalemate: no line, and the next command is read.
      {std::string("analyze\nsetboard ") + MATED + "\n.\nsetboard " + STALEMATE + "\nundo\nperft 1\nexit\n",
       start + "stat01: T N 2 0 0\n0\n"},
      // The other board.
      {std::string("analyze\nvariant capablanca\nsetboard ") + CAPABLANCA_START + "\nperft 1\nvariant normal\nexit\n",
       start + start + start + "28\n" + start},
      // After "exit" the engine is in force mode: moves are played without a reply.
      {"analyze\nexit\ne2e4\ne7e5\nperft 1\n", start + "29\n"},
      // "exit" outside analysis, and "." outside analysis, are taken without a word.
      {"exit\n.\nforce\ne2e4\nperft 1\n", "20\n"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outline(run("sd 2\n" + c.input + "quit\n")), c.expected);
  }
}

TEST(Analysis, EndOfInputEndsTheProgram) {
  const auto r = runEngine("analyze\n", 60);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
}

// A person at the keyboard: lines typed during the analysis act at once.
// Reads until `text` has arrived after the first `offset` characters of the output.
bool readUntilAfter(EngineChild& child, const std::string& text, size_t offset) {
  for (int i = 0; i < 600; ++i) {
    if (child.output().find(text, offset) != std::string::npos) return true;
    child.readUntil(std::string(1, '\0'), 0.1);
  }
  return false;
}

TEST(Analysis, LinesThatArriveDuringTheAnalysisActAtOnce) {
  EngineChild child;
  ASSERT_TRUE(child.send(std::string("setboard ") + MIDDLE_GAME + "\nanalyze\n"));
  ASSERT_TRUE(child.readUntil("\n           4", 60)) << child.output();
  // Taken as the search runs: "." answers with the depth in progress, the rest is silent
  // or refused.
  ASSERT_TRUE(child.send(".\nbk\nzz\nsetboard nonsense\ntime 500\n?\n"));
  ASSERT_TRUE(child.readUntil("tellusererror Illegal position\n", 60)) << child.output();
  std::string output = child.output();
  const std::string tail = output.substr(output.find("stat01: "));
  std::istringstream status(tail);
  std::string word;
  long long time = -1, nodes = -1;
  int depth = -1, left = -1, total = -1;
  status >> word >> time >> nodes >> depth >> left >> total;
  EXPECT_GE(depth, 4) << tail;
  EXPECT_EQ(total, 32);
  EXPECT_GE(left, 0);
  EXPECT_LT(left, total);
  const size_t book =
      tail.find("\n Tessark has no opening book.\n\nIllegal move: zz\ntellusererror Illegal position\n");
  EXPECT_NE(book, std::string::npos) << tail;
  // A move starts the analysis of the new position; "exit" ends it in force mode, and a
  // move is then played without a reply.
  const size_t before = output.size();
  ASSERT_TRUE(child.send("c4d5\n"));
  ASSERT_TRUE(readUntilAfter(child, "\n           1 ", before - 1)) << child.output().substr(before);
  ASSERT_TRUE(child.send("exit\ne6d5\nperft 1\nquit\n"));
  // White's moves after c4xd5 e6xd5, as a fresh engine counts them.
  const std::string fresh = run(std::string("setboard ") + MIDDLE_GAME + "\nforce\nc4d5\ne6d5\nperft 1\nquit\n");
  ASSERT_TRUE(child.readUntil("\n" + fresh, 60)) << child.output();
  EXPECT_EQ(child.waitForExit(60), 0);
  output = child.output();
  EXPECT_EQ(output.find("Illegal", before), std::string::npos) << output;
  EXPECT_EQ(output.find("move ", before), std::string::npos) << output;
  EXPECT_EQ(output.substr(output.size() - fresh.size()), fresh);
  // The last depth-1 line is the analysis of the position after c4xd5: its first move is
  // legal there.
  const size_t line = output.rfind("\n           1 ") + 1;
  const std::vector<std::string> moves = lastLineMoves(output.substr(line, output.find('\n', line) - line));
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(run(std::string("setboard ") + MIDDLE_GAME + "\nforce\nc4d5\n" + moves[0] + "\nquit\n"), "");
}

// Without a depth limit, lines written with "analyze" act at once, as an interface's burst
// needs: here one that stops an analysis and starts the next, as PyChess writes it.
TEST(Analysis, WithoutADepthLimitLinesWrittenAheadActAtOnce) {
  constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  constexpr const char* AFTER_E4_E6 = "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
  EngineChild child;
  ASSERT_TRUE(child.send(std::string("force\nsetboard ") + AFTER_E4 + "\npost\nanalyze\nexit\n" +
                         "setboard 8/8/8/8/8/8/8/8 w - - 0 1\nforce\nsetboard " + AFTER_E4_E6 + "\npost\nanalyze\n"));
  ASSERT_TRUE(child.readUntil("\n           3", 60)) << child.output();
  ASSERT_TRUE(child.send("quit\n"));
  EXPECT_EQ(child.waitForExit(60), 0);
  // Every line is White's analysis of the second position.
  for (const std::string& line : splitLines(child.output())) {
    const std::vector<std::string> moves = lastLineMoves(line);
    ASSERT_FALSE(moves.empty()) << child.output();
    EXPECT_EQ(run(std::string("setboard ") + AFTER_E4_E6 + "\nforce\n" + moves[0] + "\nquit\n"), "") << line;
  }
}

TEST(Analysis, NewDuringTheAnalysisAnalysesTheStartPosition) {
  EngineChild child;
  ASSERT_TRUE(child.send(std::string("setboard ") + MIDDLE_GAME + "\nanalyze\n"));
  ASSERT_TRUE(child.readUntil("\n           3", 60)) << child.output();
  ASSERT_TRUE(child.send("new\n"));
  ASSERT_TRUE(child.readUntil(" a2a3 \n", 60)) << child.output();
  ASSERT_TRUE(child.send(".\n"));
  ASSERT_TRUE(child.readUntil(" 20\n", 60)) << child.output();
  ASSERT_TRUE(child.send("exit\nperft 1\nquit\n"));
  ASSERT_TRUE(child.readUntil("\n20\n", 60)) << child.output();
  EXPECT_EQ(child.waitForExit(60), 0);
}

int deepestLine(const std::string& output) {
  int deepest = 0;
  for (const std::string& line : splitLines(output))
    if (isThinkingLine(line)) deepest = std::max(deepest, std::stoi(line));
  return deepest;
}

TEST(DepthLimit, SdBoundsThinksAndNewRemovesIt) {
  struct Case {
    const char* limit;
    int deepest;
  };
  const Case table[] = {{"sd 1\n", 1}, {"sd 4\n", 4}, {"sd 0\n", 1}, {"sd -3\n", 1}, {"sd\n", 1}, {"sd 2\nsd 3\n", 3}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.limit);
    const std::string output =
        run(std::string("setboard ") + MIDDLE_GAME + "\n" + LONG_BUDGET + c.limit + "go\nquit\n");
    EXPECT_EQ(deepestLine(output), c.deepest);
    EXPECT_NE(output.find("move "), std::string::npos);
  }
  // After "new" the think goes past the old limit, until "?" ends it.
  EngineChild child;
  ASSERT_TRUE(child.send(std::string("sd 2\nnew\n") + LONG_BUDGET + "go\n"));
  ASSERT_TRUE(child.readUntil("\n           3", 60)) << child.output();
  ASSERT_TRUE(child.send("?\nquit\n"));
  EXPECT_TRUE(child.readUntil("move ", 60)) << child.output();
  EXPECT_EQ(child.waitForExit(60), 0);
}

TEST(Hint, TheReplyTheLastThinkExpectsWhileItsPositionStands) {
  for (const bool capablanca : {false, true}) {
    SCOPED_TRACE(capablanca ? "capablanca" : "normal");
    const std::string setup = std::string(capablanca ? "new\nvariant capablanca\nsetboard " : "setboard ") +
                              (capablanca ? CAPABLANCA_MIDDLE : MIDDLE_GAME) + "\n" + LONG_BUDGET + "sd 5\ngo\n";
    const std::string output = run(setup + "hint\nquit\n");
    const std::vector<std::string> pv = lastLineMoves(output);
    ASSERT_GE(pv.size(), 2u) << output;
    EXPECT_NE(output.find("move " + pv[0] + "\nHint: " + pv[1] + "\n"), std::string::npos) << output;
    // Once the position differs from the one the line expects, there is no hint; back in
    // it, there is again.
    const std::string later = run(setup + "force\n" + pv[1] + "\nhint\nundo\nhint\nundo\nhint\nnew\nhint\nquit\n");
    EXPECT_EQ(later.substr(later.find("move ")), "move " + pv[0] + "\nHint: " + pv[1] + "\n") << later;
  }
  // A think cut short in the middle of an iteration: the line that was printed last.
  EngineChild child;
  ASSERT_TRUE(child.send(std::string("setboard ") + MIDDLE_GAME + "\n" + LONG_BUDGET + "go\n"));
  ASSERT_TRUE(child.readUntil("\n           6", 60)) << child.output();
  ASSERT_TRUE(child.send("?\n"));
  ASSERT_TRUE(child.readUntil("move ", 60));
  ASSERT_TRUE(child.send("hint\nperft 0\nquit\n"));
  ASSERT_TRUE(child.readUntil("\n1\n", 60));
  const std::string output = child.output();
  // (A fail-high line names one move only: then there is no hint.)
  const std::vector<std::string> line = lastLineMoves(output.substr(0, output.find("move ")));
  ASSERT_FALSE(line.empty()) << output;
  const std::string hint = line.size() >= 2 ? "Hint: " + line[1] + "\n" : "";
  EXPECT_NE(output.find("move " + line[0] + "\n" + hint + "1\n"), std::string::npos) << output;
  // No think yet: no hint.
  EXPECT_EQ(run("hint\nquit\n"), "");
}

}  // namespace
