// "?" while the engine thinks ends the think: the engine plays the best move found so far
// and goes on with the lines that arrived meanwhile, in order. And "st": a fixed time per
// move that wins over "time" until a "level".
//
// Every think here has a budget of many minutes unless the command under test cuts it
// short; the time limits only guard against a hang.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/engine_process.h"

namespace {

using tessark::test::EngineChild;
using tessark::test::runEngine;

// A middle-game position that the engine would think about for the whole budget.
constexpr const char* MIDDLE_GAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9";
constexpr const char* LONG_BUDGET = "time 100000000\n";  // about 4.6 days

// The move named by the first "move" line of the output.
std::string playedMove(const std::string& output) {
  const size_t at = output.find("move ");
  if (at == std::string::npos) return "";
  return output.substr(at + 5, output.find('\n', at) - at - 5);
}

TEST(MoveNow, AQuestionMarkDuringAThinkPlaysTheMoveAndTheQueuedLinesFollowInOrder) {
  EngineChild child;
  ASSERT_TRUE(child.send(std::string("setboard ") + MIDDLE_GAME + "\n" + LONG_BUDGET + "go\n"));
  ASSERT_TRUE(child.readUntil("\n", 60)) << "no thinking line";
  // Lines that arrive during the think and leave the game alone wait for it; only the "?"
  // among them acts at once.
  ASSERT_TRUE(child.send("perft 1\notim 5000\nperft 2\n?\n"));
  ASSERT_TRUE(child.readUntil("move ", 60)) << child.output();
  const std::string move = playedMove(child.output());
  ASSERT_TRUE(child.send("perft 1\nquit\n"));
  // What follows the "move" line is what a fresh engine answers in the position after it.
  const auto fresh =
      runEngine(std::string("setboard ") + MIDDLE_GAME + "\nforce\n" + move + "\nperft 1\nperft 2\nperft 1\nquit\n");
  EXPECT_TRUE(child.readUntil("move " + move + "\n" + fresh.output, 60)) << child.output();
  EXPECT_EQ(child.waitForExit(60), 0);
  const std::string output = child.output();
  EXPECT_EQ(output.substr(output.find('\n', output.find("move ")) + 1), fresh.output);
  EXPECT_EQ(output.find("Illegal"), std::string::npos) << output;
}

TEST(MoveNow, AQuestionMarkAlreadyWaitingEndsTheThinkAfterItsFirstIteration) {
  // The "?" is read ahead while "go" thinks: the think stops once iteration 1 is done, and
  // the engine then answers the rest of the transcript.
  const auto run =
      runEngine(std::string("setboard ") + MIDDLE_GAME + "\n" + LONG_BUDGET + "go\n?\nperft 1\nquit\n", 120);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(playedMove(run.output), "");
  const std::string after = run.output.substr(run.output.find('\n', run.output.find("move ")) + 1);
  const auto fresh =
      runEngine(std::string("setboard ") + MIDDLE_GAME + "\nforce\n" + playedMove(run.output) + "\nperft 1\nquit\n");
  EXPECT_EQ(after, fresh.output);
}

// The output without its thinking lines.
std::string withoutThinking(const std::string& output) {
  std::string result;
  for (const std::string& line : tessark::test::splitLines(output))
    if (line.rfind("    ", 0) != 0) result += line + "\n";
  return result;
}

// A command that changes the game, or "quit", ends a think on the engine's own move without
// a move once it arrives during the think; then it takes effect as after any think.
TEST(NoStaleMove, AGameChangingCommandDuringAThinkEndsItWithoutAMove) {
  const std::string setup = std::string("setboard ") + MIDDLE_GAME + "\n" + LONG_BUDGET;
  const char* const table[] = {"new",
                               "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1",
                               "variant capablanca",
                               "force",
                               "undo",
                               "remove",
                               "white",
                               "black",
                               "edit"};
  for (const char* command : table) {
    SCOPED_TRACE(command);
    EngineChild child;
    // After a move of the opponent's, so that "undo" and "remove" have moves to take back.
    ASSERT_TRUE(child.send(setup + "force\nc4d5\nwhite\nblack\ne6d5\n"));
    ASSERT_TRUE(child.readUntil("\n", 60)) << "no thinking line";
    ASSERT_TRUE(child.send(std::string(command) + "\nperft 1\nquit\n"));
    EXPECT_EQ(child.waitForExit(60), 0);
    child.readUntil(std::string(1, '\0'), 1);
    // What a fresh engine answers to the command in the position the think began in.
    const auto fresh = runEngine(setup + "force\nc4d5\ne6d5\n" + command + "\nperft 1\nquit\n");
    EXPECT_EQ(withoutThinking(child.output()), fresh.output);
  }
  // "quit" ends the program at once.
  EngineChild child;
  ASSERT_TRUE(child.send(setup + "go\n"));
  ASSERT_TRUE(child.readUntil("\n", 60)) << "no thinking line";
  ASSERT_TRUE(child.send("quit\n"));
  EXPECT_EQ(child.waitForExit(60), 0);
  child.readUntil(std::string(1, '\0'), 1);
  EXPECT_EQ(withoutThinking(child.output()), "");
}

// Written before the think began, the same commands wait for its end, as they always have.
TEST(NoStaleMove, GameChangingCommandsWrittenAheadWaitForTheMove) {
  for (const char* command : {"new", "force", "undo", "quit"}) {
    SCOPED_TRACE(command);
    const auto run =
        runEngine(std::string("setboard ") + MIDDLE_GAME + "\ntime 0\ngo\n" + command + "\nperft 1\nquit\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(playedMove(run.output), "") << run.output;
  }
}

// Iteration 1 in a crowded 10-wide position takes minutes; the input is heard in it too.
TEST(NoStaleMove, TheFirstIterationListensToo) {
  constexpr const char* CROWDED = "ccccckcccc/aaaaaaaaaa/qqqqqqqqqq/10/10/QQQQQQQQQQ/AAAAAAAAAA/CCCCCKCCCC w - - 0 1";
  const std::string setup = std::string("variant capablanca\nsetboard ") + CROWDED + "\ntime 2750\ngo\n";
  struct Case {
    const char* command;
    bool moves;
  };
  for (const Case c : {Case{"?", true}, Case{"new", false}, Case{"quit", false}}) {
    SCOPED_TRACE(c.command);
    EngineChild child;
    ASSERT_TRUE(child.send(setup));
    // The think is under way (no line yet: iteration 1 prints its first line when its
    // first root move is done).
    ASSERT_FALSE(child.readUntil("\n", 0.3)) << child.output();
    ASSERT_TRUE(child.send(std::string(c.command) + "\nperft 1\nquit\n"));
    EXPECT_EQ(child.waitForExit(60), 0);
    child.readUntil(std::string(1, '\0'), 1);
    const std::string move = playedMove(child.output());
    if (!c.moves) {
      EXPECT_EQ(move, "") << child.output();
      continue;
    }
    // The move is legal in the position.
    ASSERT_NE(move, "") << child.output();
    const auto check =
        runEngine(std::string("variant capablanca\nsetboard ") + CROWDED + "\nforce\n" + move + "\nperft 1\nquit\n");
    EXPECT_EQ(check.output.find("Illegal"), std::string::npos) << move;
    EXPECT_EQ(withoutThinking(child.output()), "move " + move + "\n" + check.output);
  }
}

// The depth of the last thinking line before "move".
int lastDepth(const std::string& output) {
  const size_t moveAt = output.find("move ");
  if (moveAt == std::string::npos || moveAt == 0) return -1;
  const size_t lineAt = output.rfind('\n', moveAt - 2);
  return std::stoi(output.substr(lineAt == std::string::npos ? 0 : lineAt + 1));
}

TEST(FixedTime, StWinsOverTimeUntilALevel) {
  // With a budget of 0 the think stops at its first clock check after depth 1; with many
  // minutes it would go much deeper.
  struct Case {
    const char* commands;
    bool stopsEarly;
  };
  const Case table[] = {
      {"time 100000000\nst 0\n", true},        // st wins over an earlier time
      {"st 0\ntime 100000000\n", true},        // and over a later one
      {"time 0\nst 0\nlevel 40 5 0\n", true},  // level: the last time counts again
      {"st 0\nlevel 40 5 0\ntime 100000000\n", false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.commands);
    std::string input = std::string("setboard ") + MIDDLE_GAME + "\n" + c.commands + "go\n";
    // A think that does not stop early is ended with "?" once it has passed depth 4.
    EngineChild child;
    ASSERT_TRUE(child.send(input));
    if (c.stopsEarly) {
      ASSERT_TRUE(child.readUntil("move ", 60)) << child.output();
      EXPECT_LE(lastDepth(child.output()), 2) << child.output();
    } else {
      ASSERT_TRUE(child.readUntil("\n           5", 60)) << child.output();
      ASSERT_TRUE(child.send("?\n"));
      ASSERT_TRUE(child.readUntil("move ", 60)) << child.output();
      EXPECT_GE(lastDepth(child.output()), 5) << child.output();
    }
    child.send("quit\n");
    EXPECT_EQ(child.waitForExit(60), 0);
  }
}

TEST(FixedTime, StOneSecondStopsWithinTheSecond) {
  const auto run = runEngine(std::string("setboard ") + MIDDLE_GAME + "\nst 1\ngo\nquit\n", 60);
  ASSERT_FALSE(run.timedOut);
  const size_t moveAt = run.output.find("move ");
  ASSERT_NE(moveAt, std::string::npos) << run.output;
  // The time column (centiseconds) of the last thinking line.
  const size_t lineAt = run.output.rfind('\n', moveAt - 2) + 1;
  std::string depth, score;
  int centiseconds = -1;
  std::istringstream(run.output.substr(lineAt)) >> depth >> score >> centiseconds;
  EXPECT_LE(centiseconds, 100) << run.output;
}

// An untimed game never sends "time": the think still ends on its own budget and answers.
TEST(UntimedGame, GoBeforeAnyTimeAnswersWithAMove) {
  const auto run = runEngine(std::string("setboard ") + MIDDLE_GAME + "\ngo\nperft 1\nquit\n", 300);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_FALSE(playedMove(run.output).empty()) << run.output;
}

}  // namespace
