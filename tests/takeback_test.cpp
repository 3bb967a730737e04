// Take-back ("undo" one game move, "remove" two). A taken-back position must be the very
// one the engine held before the command that played the move was read, piece-list order
// included: that order decides generation order, so a different one shows in the node
// counts and variations a later think prints.
//
// In process, positions are compared field by field and the piece list slot by slot; end
// to end, a game with a take-back and a different move must print what a fresh set-up of
// the same game prints (perft and the thinking lines, the time column left out).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/commandloop.h"
#include "app/takeback.h"
#include "support/engine_process.h"
#include "support/snapshot.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::runEngine;
using test::Snapshot;

// Handles every line of `lines` (separated by '\n'); what the engine writes is dropped.
void feed(CommandLoop& loop, const std::string& lines) {
  testing::internal::CaptureStdout();
  std::istringstream in(lines);
  std::string line;
  while (std::getline(in, line)) loop.handleLine(line);
  testing::internal::GetCapturedStdout();
}

// Same fields and the same piece-list order, slot by slot (pieceIndex agrees with the list,
// as the snapshot checks).
template <int W>
testing::AssertionResult samePosition(const Position<W>& actual, const Position<W>& expected) {
  if (auto fields = Snapshot<W>(expected).matches(actual); !fields) return fields;
  if (!std::equal(expected.pieceList, expected.pieceList + expected.pieceCount, actual.pieceList))
    return testing::AssertionFailure() << "the piece-list order differs";
  return testing::AssertionSuccess();
}

struct InProcessCase {
  const char* name;
  bool capablanca;
  std::string played;    // lines, then the take-back
  std::string expected;  // lines of a fresh engine that must end in the same position
};

// Each case without a think of its own also runs one afterwards (three iterations, no
// clock) in both engines: the same output follows from the same position and order. (After
// a think the hash table and history counters differ, so only the positions compare.)
TEST(TakeBack, LeavesThePositionAsBeforeTheCommandThatPlayedTheMove) {
  test::ensureTables();
  const std::string start8 = "new\nforce\n";
  const std::string start10 = "new\nvariant capablanca\nforce\n";
  const std::vector<InProcessCase> table = {
      {"remove two moves", false, start8 + "e2e4\ne7e5\ng1f3\nremove\n", start8 + "e2e4\n"},
      {"undo a capture", false, start8 + "e2e4\nd7d5\ne4d5\nundo\n", start8 + "e2e4\nd7d5\n"},
      {"perft between moves keeps its order", false, start8 + "e2e4\nperft 2\nd7d5\nundo\n",
       start8 + "e2e4\nperft 2\n"},
      {"undo an en-passant capture", false, start8 + "e2e4\na7a6\ne4e5\nd7d5\ne5d6\nundo\n",
       start8 + "e2e4\na7a6\ne4e5\nd7d5\n"},
      {"remove castling on both sides", false,
       "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\nforce\ne1g1\ne8c8\nremove\n",
       "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\nforce\n"},
      {"undo a promotion", false, "setboard 8/P6k/8/8/8/8/6Kp/8 w - - 0 1\nforce\na7a8q\nundo\n",
       "setboard 8/P6k/8/8/8/8/6Kp/8 w - - 0 1\nforce\n"},
      {"more than there is", false, start8 + "e2e4\nremove\nundo\nremove\n", start8},
      {"nothing before setboard", false, start8 + "e2e4\nsetboard " + std::string(STANDARD_START) + "\nundo\n",
       "setboard " + std::string(STANDARD_START) + "\nforce\n"},
      {"the engine's own move", false, start8 + "e2e4\ntime 0\ngo\nundo\n", start8 + "e2e4\n"},
      {"the person's move and the reply", false, "new\ntime 0\ne2e4\nremove\nforce\n", start8},
      {"10x8: castling", true, "setboard r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 0 1\nforce\nf1i1\nf8c8\nremove\n",
       "setboard r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 0 1\nforce\n"},
      {"10x8: promotions to A and C", true,
       "setboard 10/P8k/10/10/10/10/8Kp/10 w - - 0 1\nforce\na7a8a\nj2j1c\nremove\n",
       "setboard 10/P8k/10/10/10/10/8Kp/10 w - - 0 1\nforce\n"},
      {"10x8: capture and en passant", true, start10 + "e2e4\nf7f5\ne4f5\ng7g5\nf5g6\nundo\nundo\n",
       start10 + "e2e4\nf7f5\ne4f5\ng7g5\nundo\n"},
  };
  for (const InProcessCase& c : table) {
    SCOPED_TRACE(c.name);
    auto played = std::make_unique<CommandLoop>();
    auto expected = std::make_unique<CommandLoop>();
    feed(*played, c.played);
    feed(*expected, c.expected);
    const bool thought = c.played.find("time 0") != std::string::npos;
    if (c.capablanca) {
      ASSERT_TRUE(samePosition(played->capablancaEngine().position, expected->capablancaEngine().position));
      if (!thought) {
        EXPECT_EQ(test::withoutThinkingTimes(test::thinkOutput(played->capablancaEngine(), 3)),
                  test::withoutThinkingTimes(test::thinkOutput(expected->capablancaEngine(), 3)));
      }
    } else {
      ASSERT_TRUE(samePosition(played->normalEngine().position, expected->normalEngine().position));
      if (!thought) {
        EXPECT_EQ(test::withoutThinkingTimes(test::thinkOutput(played->normalEngine(), 3)),
                  test::withoutThinkingTimes(test::thinkOutput(expected->normalEngine(), 3)));
      }
    }
  }
}

TEST(TakeBack, OnlyTheLastMovesUpToTheLimitCanBeTakenBack) {
  test::ensureTables();
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  const int plies = TAKEBACK_LIMIT + 6;
  std::string played = "new\nforce\n", kept = "new\nforce\n";
  for (int i = 0; i < plies; ++i) {
    played += std::string(cycle[i % 4]) + "\n";
    if (i < plies - TAKEBACK_LIMIT) kept += std::string(cycle[i % 4]) + "\n";
  }
  for (int i = 0; i <= TAKEBACK_LIMIT; ++i) played += "undo\n";
  auto a = std::make_unique<CommandLoop>();
  auto b = std::make_unique<CommandLoop>();
  feed(*a, played);
  feed(*b, kept);
  EXPECT_TRUE(samePosition(a->normalEngine().position, b->normalEngine().position));
}

TEST(TakeBack, EndToEndAGameWithATakeBackPrintsAsAFreshSetUp) {
  struct Case {
    bool capablanca;
    const char* fen;
    const char* moves;      // played, then taken back as far as `takeBack` says
    const char* takeBack;   // "undo" or "remove"
    const char* kept;       // the moves that stay
    const char* different;  // the move played instead
  };
  const std::vector<Case> table = {
      {false, STANDARD_START, "e2e4 d7d5 e4d5", "undo", "e2e4 d7d5", "e4e5"},
      {false, STANDARD_START, "e2e4 a7a6 e4e5 d7d5 e5d6", "remove", "e2e4 a7a6 e4e5", "f7f5"},
      {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e8c8", "remove", "", "e1c1"},
      {false, "8/P6k/8/8/8/8/6Kp/8 w - - 0 1", "a7a8q", "undo", "", "a7a8n"},
      {true, CAPABLANCA_START, "e2e4 f7f5 e4f5 g7g5 f5g6", "undo", "e2e4 f7f5 e4f5 g7g5", "a2a3"},
      {true, "r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 0 1", "f1i1 f8c8", "remove", "", "f1c1"},
      {true, "10/P8k/10/10/10/10/8Kp/10 w - - 0 1", "a7a8a j2j1c", "remove", "", "a7a8c"},
      {true, "10/P8k/10/10/10/10/8Kp/10 w - - 0 1", "a7a8c", "undo", "", "a7a8a"},
  };
  const auto lines = [](std::string moves) {
    for (char& c : moves)
      if (c == ' ') c = '\n';
    return moves.empty() ? moves : moves + "\n";
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << c.fen << " / " << c.moves << " / " << c.takeBack);
    const std::string setup =
        std::string(c.capablanca ? "variant capablanca\n" : "") + "setboard " + c.fen + "\nforce\n";
    const std::string tail = std::string(c.different) + "\nperft 2\ntime 0\ngo\nquit\n";
    const auto played = runEngine(setup + lines(c.moves) + c.takeBack + "\nperft 1\n" + tail);
    const auto fresh = runEngine(setup + lines(c.kept) + "perft 1\n" + tail);
    ASSERT_FALSE(played.timedOut || fresh.timedOut);
    EXPECT_NE(fresh.output.find("\nmove "), std::string::npos) << fresh.output;
    EXPECT_EQ(test::withoutThinkingTimes(played.output), test::withoutThinkingTimes(fresh.output));
  }
}

}  // namespace
}  // namespace tessark
