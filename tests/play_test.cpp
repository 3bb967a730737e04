// End-to-end play through the built engine: thinking output format, the "move" reply and
// its effect on the position, budgets down to 0, positions without a legal move, force
// mode around "go", mates and draws found by the search, and SIGINT between commands.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using tessark::test::runEngine;

using tessark::test::splitLines;

struct ThinkingLine {
  int depth;
  bool failHigh;
  int score;
  std::vector<std::string> pv;
};

bool isMoveText(const std::string& word) {
  auto file = [](char c) { return c >= 'a' && c <= 'j'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (word.size() != 4 && word.size() != 5) return false;
  if (!file(word[0]) || !rank(word[1]) || !file(word[2]) || !rank(word[3])) return false;
  return word.size() == 4 || std::string("qrbnac").find(word[4]) != std::string::npos;
}

// Parses a thinking line and checks that it is exactly what the format
// "    %8d%c%c %-8d %-8d %-8llu " followed by the PV moves (each with a blank) gives.
bool parseThinkingLine(const std::string& line, ThinkingLine& out) {
  int depth = 0, score = 0, time = 0;
  unsigned long long nodes = 0;
  char mark = 0, mark2 = 0;
  if (std::sscanf(line.c_str(), "%d%c%c%d%d%llu", &depth, &mark, &mark2, &score, &time, &nodes) != 6) return false;
  if (mark != mark2 || (mark != '+' && mark != ' ')) return false;
  char head[128];
  const int n =
      std::snprintf(head, sizeof head, "    %8d%c%c %-8d %-8d %-8llu ", depth, mark, mark, score, time, nodes);
  if (line.compare(0, size_t(n), head) != 0) return false;
  // The PV: one or more moves, each followed by exactly one blank.
  const std::string pv = line.substr(size_t(n));
  if (pv.empty() || pv.back() != ' ') return false;
  out.pv.clear();
  for (size_t start = 0; start < pv.size();) {
    const size_t blank = pv.find(' ', start);
    const std::string word = pv.substr(start, blank - start);
    if (!isMoveText(word)) return false;
    out.pv.push_back(word);
    start = blank + 1;
  }
  out.depth = depth;
  out.failHigh = mark == '+';
  out.score = score;
  return true;
}

TEST(Play, ThinkingLineCheckerIsStrict) {
  ThinkingLine t;
  EXPECT_TRUE(parseThinkingLine("           3++ 11       0        184      e2e3 ", t));
  EXPECT_TRUE(t.failHigh);
  EXPECT_EQ(t.score, 11);
  EXPECT_TRUE(parseThinkingLine("          11   -151     12       14483056 c1d3 e7e5 b7b8q ", t));
  EXPECT_EQ(t.pv.size(), 3u);
  EXPECT_FALSE(parseThinkingLine("          3++ 11       0        184      e2e3 ", t));   // depth width
  EXPECT_FALSE(parseThinkingLine("           3++ 11      0        184      e2e3 ", t));   // score width
  EXPECT_FALSE(parseThinkingLine("           3+  11       0        184      e2e3 ", t));  // one mark
  EXPECT_FALSE(parseThinkingLine("           3   11       0        184      e2e3", t));   // no last blank
  EXPECT_FALSE(parseThinkingLine("           3   11       0        184      ", t));       // no PV
  EXPECT_FALSE(parseThinkingLine("           3   11       0        184      e2e3  d7d5 ", t));
}

struct Think {
  std::vector<ThinkingLine> lines;
  std::string move;                // the text after "move ", empty when there was none
  std::vector<std::string> after;  // lines written after the "move" line
};

// Splits an engine output into one think (thinking lines, then the "move" line) and what
// followed; fails the test on any line that is neither.
Think parseThink(const std::string& output) {
  Think t;
  bool moved = false;
  for (const std::string& line : splitLines(output)) {
    if (moved) {
      t.after.push_back(line);
    } else if (line.rfind("move ", 0) == 0) {
      t.move = line.substr(5);
      moved = true;
    } else {
      ThinkingLine parsed;
      EXPECT_TRUE(parseThinkingLine(line, parsed)) << "not a thinking line: [" << line << "]";
      t.lines.push_back(parsed);
    }
  }
  return t;
}

// Commands that select the variant and set the position.
std::string setup(bool capablanca, const std::string& fen) {
  return std::string("new\n") + (capablanca ? "variant capablanca\n" : "") + "setboard " + fen + "\n";
}

constexpr const char* START_8 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* START_10 = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";

// The perft 1 count after the given moves are played in force mode; "" if one is refused.
std::string countAfter(bool capablanca, const std::string& fen, const std::vector<std::string>& moves) {
  std::string input = setup(capablanca, fen) + "force\n";
  for (const std::string& m : moves) input += m + "\n";
  const auto run = runEngine(input + "perft 1\nquit\n");
  if (run.output.find("Illegal move") != std::string::npos) return "";
  return run.output;
}

struct GoCase {
  bool capablanca;
  const char* fen;
  const char* time;
};

TEST(Play, GoPrintsWellFormedThinkingAndPlaysALegalMove) {
  const GoCase cases[] = {
      {false, START_8, "500"},
      {true, START_10, "500"},
      {false, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "300"},
      {true, "rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11", "300"},
      {false, "4k3/8/8/8/8/8/4p3/7K b - - 0 1", "300"},  // Black to move, with promotions
  };
  for (const GoCase& c : cases) {
    SCOPED_TRACE(c.fen);
    const auto run = runEngine(setup(c.capablanca, c.fen) + "time " + c.time + "\ngo\nperft 1\nquit\n");
    EXPECT_EQ(run.exitStatus, 0);
    const Think t = parseThink(run.output);
    ASSERT_FALSE(t.lines.empty());
    EXPECT_EQ(t.lines.front().depth, 1);
    for (size_t i = 1; i < t.lines.size(); ++i) {
      EXPECT_GE(t.lines[i].depth, t.lines[i - 1].depth);
      EXPECT_LE(t.lines[i].depth, 59);
    }
    ASSERT_FALSE(t.move.empty());
    // The move is legal, and the position afterwards is the one it leads to.
    ASSERT_EQ(t.after.size(), 1u);
    const std::string expected = countAfter(c.capablanca, c.fen, {t.move});
    EXPECT_NE(expected, "") << "engine played an illegal move " << t.move;
    EXPECT_EQ(t.after[0] + "\n", expected);
  }
}

TEST(Play, ABudgetOfZeroStillAnswersWithAMove) {
  for (const char* time : {"0", "100", "250", "-5"}) {
    for (bool capablanca : {false, true}) {
      const char* fen = capablanca ? START_10 : START_8;
      SCOPED_TRACE(std::string("time ") + time + (capablanca ? " capablanca" : " normal"));
      const auto run = runEngine(setup(capablanca, fen) + "time " + time + "\ngo\nquit\n");
      const Think t = parseThink(run.output);
      ASSERT_FALSE(t.move.empty());
      EXPECT_TRUE(t.after.empty());
      ASSERT_FALSE(t.lines.empty());
      EXPECT_EQ(t.lines.front().depth, 1);
      EXPECT_NE(countAfter(capablanca, fen, {t.move}), "") << t.move;
    }
  }
}

TEST(Play, NoLegalMoveMeansNoOutputAtAll) {
  const struct {
    bool capablanca;
    const char* fen;
  } cases[] = {
      {false, "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"},    // mated
      {false, "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"},       // stalemate
      {true, "8rk/8pn/8A1/10/10/10/10/K9 b - - 0 1"},  // mated by an archbishop
      {true, "k9/2Q7/1K8/10/10/10/10/10 b - - 0 1"},   // stalemate
  };
  for (const auto& c : cases) {
    const auto run = runEngine(setup(c.capablanca, c.fen) + "time 300\ngo\ngo\nquit\n");
    EXPECT_EQ(run.output, "") << c.fen;
    EXPECT_EQ(run.exitStatus, 0);
  }
  // The position is unchanged afterwards: perft still sees no move.
  EXPECT_EQ(runEngine(setup(false, "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1") + "go\nperft 1\nquit\n").output, "0\n");
}

TEST(Play, ForceModeStaysOnAfterGo) {
  // No white first move can stop a7a6, so Black's reply is legal whatever the engine plays.
  const auto run = runEngine(setup(false, START_8) + "force\ntime 300\ngo\na7a6\nperft 1\nquit\n");
  const Think t = parseThink(run.output);
  ASSERT_FALSE(t.move.empty());
  ASSERT_EQ(t.after.size(), 1u) << run.output;  // no second think, only the count
  EXPECT_EQ(t.after[0] + "\n", countAfter(false, START_8, {t.move, "a7a6"}));
  // Without force mode the same reply starts a think.
  const auto answered = runEngine(setup(false, START_8) + "time 300\ngo\na7a6\nquit\n");
  size_t moveLines = 0;
  for (const std::string& line : splitLines(answered.output)) moveLines += line.rfind("move ", 0) == 0;
  EXPECT_EQ(moveLines, 2u);
}

struct ScoreCase {
  const char* name;
  bool capablanca;
  const char* fen;
  int score;         // of the last thinking line
  const char* move;  // the expected reply, or nullptr when more than one would do
  bool mates;        // the reply leaves the opponent without a move
};

TEST(Play, MatesAndDrawsGetTheirScores) {
  const ScoreCase cases[] = {
      {"rook mate in one", false, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 32766, "a1a8", true},
      {"rook mate in two", false, "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 32764, nullptr, false},
      {"archbishop mate in one", true, "8rk/8pn/10/6A3/10/10/10/K9 w - - 0 1", 32766, nullptr, true},
      {"chancellor mate in one", true, "8rk/8pp/10/10/10/10/10/K6C2 w - - 0 1", 32766, "h1h7", true},
      {"chancellor mate in two", true, "9k/10/10/10/10/10/C9/1C7K w - - 0 1", 32764, nullptr, false},
      {"black mates in one", false, "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 32766, "a8a1", true},
      // The only legal move, the capture of the queen, stalemates Black.
      {"stalemate-only move", false, "7k/7P/6PP/8/8/8/1q6/K7 w - - 0 1", 0, "a1b2", true},
      // Black threatens mate; White's queen checks forever.
      {"forced repetition", false, "6k1/6p1/5p2/7Q/8/8/rr4PP/7K w - - 0 1", 0, nullptr, false},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 900 ms: far more than the few plies these need, but nothing depends on it beyond
    // the answer arriving.
    const auto run = runEngine(setup(c.capablanca, c.fen) + "time 2500\ngo\nperft 1\nquit\n");
    const Think t = parseThink(run.output);
    ASSERT_FALSE(t.lines.empty());
    ASSERT_FALSE(t.move.empty());
    EXPECT_EQ(t.lines.back().score, c.score);
    EXPECT_FALSE(t.lines.back().failHigh);
    if (c.move != nullptr) {
      EXPECT_EQ(t.move, c.move);
    }
    ASSERT_EQ(t.after.size(), 1u);
    if (c.mates) {
      EXPECT_EQ(t.after[0], "0");
    }
    EXPECT_EQ(t.after[0] + "\n", countAfter(c.capablanca, c.fen, {t.move}));
  }
}

TEST(Play, MateInOneIsSeenFromTheFirstIteration) {
  // A checking move is extended, so depth 1 already sees the mate, even with budget 0.
  const auto run = runEngine(setup(false, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1") + "time 0\ngo\nquit\n");
  const Think t = parseThink(run.output);
  ASSERT_FALSE(t.lines.empty());
  bool seen = false;
  for (const ThinkingLine& line : t.lines)
    if (line.depth == 1 && line.score == 32766) seen = true;
  EXPECT_TRUE(seen) << run.output;
  EXPECT_EQ(t.move, "a1a8");
}

TEST(Play, SigintWhileWaitingForInputIsIgnored) {
  tessark::test::EngineChild engine;
  ASSERT_GT(engine.pid(), 0);
  ASSERT_TRUE(engine.send("perft 1\n"));
  ASSERT_TRUE(engine.readUntil("20\n", 30));  // start-up is over
  ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
  ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
  ASSERT_TRUE(engine.send("perft 2\n"));
  EXPECT_TRUE(engine.readUntil("400\n", 30));
  EXPECT_EQ(engine.output(), "20\n400\n");
  // And right before a move, as the interface does it.
  ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
  ASSERT_TRUE(engine.send("force\ne2e4\nperft 1\nquit\n"));
  EXPECT_TRUE(engine.readUntil("400\n20\n", 30));
  EXPECT_EQ(engine.waitForExit(30), 0);
  EXPECT_EQ(engine.output(), "20\n400\n20\n");
}

}  // namespace
