// What both programs hear while they search, and what they do with a line once it is read:
// every line in the order it arrived, nothing lost behind a long line or a waiting command,
// the end of input heard during a think, and no search left without an end.
//
// The time limits are far beyond what each exchange takes once it works; a fault shows as
// the limit running out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using tessark::test::EngineChild;
using tessark::test::runEngine;

constexpr const char* MIDDLE_GAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9";
constexpr const char* LONG_BUDGET = "time 100000000\n";  // about 4.6 days

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The moves of every "bestmove" line, in order.
std::vector<std::string> bestMoves(const std::string& output) {
  std::vector<std::string> moves;
  for (const std::string& line : tessark::test::splitLines(output))
    if (line.rfind("bestmove ", 0) == 0) moves.push_back(line.substr(9));
  return moves;
}

// Reads until `count` "bestmove" lines have come or the time is up; true when they came.
bool waitForBestMoves(EngineChild& engine, size_t count, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (bestMoves(engine.output()).size() < count && secondsSince(start) < seconds) engine.readUntil("\n\n", 0.1);
  return bestMoves(engine.output()).size() >= count;
}

// The rank digit a coordinate move starts from (e2e4: '2').
char fromRank(const std::string& move) { return move.size() >= 2 ? move[1] : '?'; }

// UCI: lines are handled in the order they arrive. A "stop" ends the search of the "go" it
// follows, whether that "go" was waiting or running; "quit" ends the program at once.
TEST(UciOrder, AStopBehindAWaitingGoEndsThatGo) {
  const auto start = std::chrono::steady_clock::now();
  EngineChild engine(false, TESSARK_UCI_BINARY);
  engine.send("position startpos\ngo depth 11\nposition startpos\ngo infinite\nstop\n");
  // The second search ends by the "stop" already there, not by the "quit".
  EXPECT_TRUE(waitForBestMoves(engine, 2, 20)) << engine.output();
  const double seconds = secondsSince(start);
  engine.send("quit\n");
  EXPECT_EQ(engine.waitForExit(20), 0);
  engine.readUntil("no more output", 0.5);
  EXPECT_EQ(bestMoves(engine.output()).size(), 2u) << engine.output();
  RecordProperty("seconds", std::to_string(seconds));
}

TEST(UciOrder, StopAndQuitBehindAPositionDuringAnInfiniteSearch) {
  EngineChild engine(false, TESSARK_UCI_BINARY);
  engine.send("position startpos\ngo infinite\n");
  ASSERT_TRUE(engine.readUntil("info depth 5 ", 60));
  const auto start = std::chrono::steady_clock::now();
  engine.send("position startpos moves e2e4\nstop\nquit\n");
  EXPECT_EQ(engine.waitForExit(20), 0);
  RecordProperty("seconds", std::to_string(secondsSince(start)));
  engine.readUntil("no more output", 0.5);
  const auto moves = bestMoves(engine.output());
  ASSERT_EQ(moves.size(), 1u) << engine.output();
  EXPECT_EQ(fromRank(moves[0]), '2');
}

// An analysing interface moving on: each "stop" ends the search before it, and every
// "bestmove" is a move of the side to move in the position of its own "go".
TEST(UciOrder, EachStopEndsTheSearchItFollows) {
  EngineChild engine(false, TESSARK_UCI_BINARY);
  engine.send("position startpos\ngo infinite\n");
  ASSERT_TRUE(engine.readUntil("info depth 3 ", 60));
  const char* const positions[] = {"startpos moves e2e4", "startpos moves e2e4 e7e5", "startpos moves e2e4 e7e5 g1f3",
                                   "startpos moves e2e4 e7e5 g1f3 b8c6"};
  std::string burst;
  for (const char* p : positions) burst += std::string("stop\nposition ") + p + "\ngo infinite\n";
  engine.send(burst + "stop\n");
  waitForBestMoves(engine, 5, 20);
  const auto moves = bestMoves(engine.output());
  ASSERT_EQ(moves.size(), 5u) << engine.output();
  for (size_t i = 0; i < moves.size(); ++i) {
    const bool whiteToMove = i % 2 == 0;
    EXPECT_EQ(fromRank(moves[i]) <= '4', whiteToMove) << i << ": " << moves[i];
  }
  engine.send("quit\n");
  EXPECT_EQ(engine.waitForExit(20), 0);
}

// UCI: a "position" line of any length is read whole.
TEST(UciLines, ALongPositionLineIsReadWhole) {
  std::string line = "position startpos moves";
  const char* const cycle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
  constexpr int plies = 3301;  // Black to move at the end
  for (int i = 0; i < plies; ++i) line += cycle[i % 4];
  ASSERT_GT(line.size(), 16384u);
  const auto run = runEngine(line + "\ngo depth 1\nquit\n", 60, TESSARK_UCI_BINARY);
  EXPECT_EQ(run.output.find("info string"), std::string::npos) << run.output.substr(0, 300);
  const auto moves = bestMoves(run.output);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_GE(fromRank(moves[0]), '7') << moves[0];
}

// UCI: a refused move in "position ... moves" is named, and the search runs in the position
// the moves before it reached (not in the position before the command).
TEST(UciLines, ARefusedMoveStopsTheMovesThere) {
  struct Case {
    const char* moves;
    const char* refused;
    const char* reached;
  };
  const Case table[] = {
      {"e2e4 e7e5 e1h1 d2d4", "e1h1", "e2e4 e7e5"},
      {"e2e4 e7e5 g1f3 E7E5", "E7E5", "e2e4 e7e5 g1f3"},
      {"e2e5", "e2e5", ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.moves);
    const auto refused = runEngine(
        std::string("position startpos moves d2d4\nposition startpos moves ") + c.moves + "\ngo depth 4\nquit\n", 60,
        TESSARK_UCI_BINARY);
    const auto reached =
        runEngine(std::string("position startpos moves ") + c.reached + "\ngo depth 4\nquit\n", 60, TESSARK_UCI_BINARY);
    EXPECT_EQ(refused.output.rfind(std::string("info string illegal move: ") + c.refused + "\n", 0), 0u)
        << refused.output;
    EXPECT_EQ(bestMoves(refused.output), bestMoves(reached.output));
  }
}

// xboard: the end of input during a think is "quit"; the end of input that was there when
// the think began waits for its move.
TEST(XboardInput, EndOfInputDuringAThinkEndsIt) {
  EngineChild child;
  ASSERT_TRUE(child.send(std::string("setboard ") + MIDDLE_GAME + "\n" + LONG_BUDGET + "go\n"));
  ASSERT_TRUE(child.readUntil("\n", 60)) << "no thinking line";
  const auto start = std::chrono::steady_clock::now();
  child.closeInput();
  EXPECT_EQ(child.waitForExit(20), 0);
  RecordProperty("seconds", std::to_string(secondsSince(start)));
  child.readUntil("no more output", 0.5);
  EXPECT_EQ(child.output().find("move "), std::string::npos);

  const auto piped = runEngine(std::string("setboard ") + MIDDLE_GAME + "\nst 1\ngo\n", 60);
  EXPECT_NE(piped.output.find("move "), std::string::npos) << piped.output;
}

// xboard: whatever amount of input stands in front of them, "?" and "quit" are heard, and
// none of that input is lost. A read-ahead filled during a think ends it with its move.
TEST(XboardInput, ALineLongerThanTheReadAheadLeavesTheEngineListening) {
  for (const char* behind : {"?\n", "quit\n"}) {
    SCOPED_TRACE(behind);
    EngineChild child;
    ASSERT_TRUE(child.send(std::string("setboard ") + MIDDLE_GAME + "\n" + LONG_BUDGET + "go\n"));
    ASSERT_TRUE(child.readUntil("\n", 60)) << "no thinking line";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.send(std::string(100000, 'x') + "\n" + behind));
    EXPECT_TRUE(child.readUntil("\nmove ", 20));
    RecordProperty("seconds to the move", std::to_string(secondsSince(start)));
    if (behind[0] == '?') child.send("quit\n");
    // The last piece's answer (the output is read meanwhile, so the engine never waits to write).
    EXPECT_TRUE(child.readUntil("\nIllegal move: " + std::string(100000 % 16383, 'x') + "\n", 20));
    EXPECT_EQ(child.waitForExit(20), 0);
    // The long line in its 16383-byte pieces, each answered once the move is out.
    size_t pieces = 0;
    for (const std::string& line : tessark::test::splitLines(child.output()))
      if (line.rfind("Illegal move: x", 0) == 0) ++pieces;
    EXPECT_EQ(pieces, 7u);
    EXPECT_LT(child.output().find("\nmove "), child.output().find("Illegal move: x"));
  }
}

// Iteration 1 ends at the later of the budget and a short floor, with the best move so far.
TEST(FirstIteration, EndsSoonAfterTheBudget) {
  struct Case {
    const char* setup;
    const char* clock;
  };
  const Case table[] = {
      {"variant capablanca\nsetboard ccccckcccc/aaaaaaaaaa/qqqqqqqqqq/10/10/QQQQQQQQQQ/AAAAAAAAAA/CCCCCKCCCC w - - 0 "
       "1\n",
       "time 2750\n"},
      {"variant capablanca\nsetboard rnabqkbcnr/PPP7/10/10/10/10/ppp7/RNABQKBCNR w - - 0 1\n", "time 0\n"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.setup);
    const auto start = std::chrono::steady_clock::now();
    const auto run = runEngine(std::string(c.setup) + c.clock + "go\nquit\n", 30);
    const double seconds = secondsSince(start);
    ASSERT_FALSE(run.timedOut);
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_LT(seconds, 5.0);
    const size_t at = run.output.find("move ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string move = run.output.substr(at + 5, run.output.find('\n', at) - at - 5);
    const auto check = runEngine(std::string(c.setup) + "force\n" + move + "\nquit\n");
    EXPECT_EQ(check.output, "") << move;
  }
}

}  // namespace
