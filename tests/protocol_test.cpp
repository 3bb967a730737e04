// End-to-end tests of the command loop and of move text: each test feeds the built engine
// a transcript on standard input and compares everything it writes, and its exit status.
//
// No transcript starts a real search. Moves are always sent in force mode; the few cases
// that must see force mode switched off send "time 0" first, so the think they start stops
// at its first clock check after depth 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

using tessark::test::EngineRun;
using tessark::test::illegal;
using tessark::test::runEngine;

namespace {

constexpr const char* START_8 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
constexpr const char* START_10 = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";
constexpr const char* BOOT_10 = "10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78";
// Black is mated: a "go" here has no move to search and writes nothing.
constexpr const char* MATED = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";

// Runs a transcript and checks that the engine ended by itself with status 0.
std::string converse(const std::string& input) {
  const EngineRun run = runEngine(input, 60.0);
  EXPECT_FALSE(run.timedOut) << "transcript:\n" << input;
  EXPECT_EQ(run.exitStatus, 0) << "transcript:\n" << input;
  return run.output;
}

std::string selectBoard(bool capablanca) { return capablanca ? "variant capablanca\n" : ""; }

// The perft line the engine writes for `fen` set up on the chosen board.
std::string perftOf(bool capablanca, const std::string& fen, int depth) {
  return converse(selectBoard(capablanca) + "setboard " + fen + "\nperft " + std::to_string(depth) + "\nquit\n");
}

// The output's last line, without its line feed.
std::string lastLine(std::string output) {
  if (!output.empty() && output.back() == '\n') output.pop_back();
  const size_t cut = output.rfind('\n');
  return cut == std::string::npos ? output : output.substr(cut + 1);
}

struct Exchange {
  const char* input;     // whole transcript
  const char* expected;  // whole output
};

void expectExchanges(const std::vector<Exchange>& table) {
  for (const Exchange& c : table) {
    SCOPED_TRACE(testing::Message() << "transcript: " << testing::PrintToString(std::string(c.input)));
    EXPECT_EQ(converse(c.input), c.expected);
  }
}

TEST(Protocol, ProtoverWritesTheFourFeatureLinesOnly) {
  const std::string features =
      "feature myname=\"Tessark 0.3\"\n"
      "feature variants=\"normal,capablanca\"\n"
      "feature setboard=1\n"
      "feature done=1\n";
  EXPECT_EQ(converse("protover 2\nquit\n"), features);
  // The interface's replies to the feature lines are no commands of the engine's.
  EXPECT_EQ(converse("xboard\nprotover 2\naccepted setboard\naccepted done\nquit\n"),
            features + illegal("accepted") + illegal("accepted"));
}

// Every line is followed by "perft 1": its count shows the loop went on and that the
// position was not touched.
TEST(Protocol, WordsThatAreNoCommandAreIllegalMovesAndCommandsAreSilent) {
  struct Case {
    const char* line;
    std::string reply;
  };
  const std::vector<Case> table = {
      {"", illegal("")},
      {"   \t  ", illegal("")},
      {"foo bar baz", illegal("foo")},
      {"GO", illegal("GO")},
      {"Go", illegal("Go")},
      {"Quit", illegal("Quit")},
      {"QUIT", illegal("QUIT")},
      {"PERFT 1", illegal("PERFT")},
      {"E2E4", illegal("E2E4")},
      {"exit", ""},
      {"usermove e2e4", illegal("usermove")},
      {"??", illegal("??")},
      {"accepted setboard", illegal("accepted")},
      {"rejected usermove", illegal("rejected")},
      {"computer", ""},
      {"random", ""},
      {"post", ""},
      {"nopost", ""},
      {"hard", ""},
      {"easy", ""},
      {"result 1-0 {x}", ""},
      {"name Somebody Else", ""},
      {"rating 2100 1800", ""},
      {"ics -", ""},
      {"draw", ""},
      {"bk", " Tessark has no opening book.\n\n"},
      {"pause", ""},
      {"resume", ""},
      {"sd 4", ""},
      {"nps 1000", ""},
      {"hint", ""},
      {"?", ""},
      {".", ""},
      {"undo", ""},
      {"remove", ""},
      {"st 5", ""},
      {"xboardx", illegal("xboardx")},
      {"xboard", ""},
      {"otim 12345", ""},
      {"level 40 5 0", ""},
      {"time 500", ""},
      {"force", ""},
      {"white", ""},
      {"black", ""},
      {"new", ""},
      {"variant normal", ""},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << "line: " << testing::PrintToString(std::string(c.line)));
    EXPECT_EQ(converse(std::string(c.line) + "\nperft 1\nquit\n"), c.reply + "20\n");
  }
}

TEST(Protocol, LeadingBlanksAndAnyMixOfLineEnds) {
  // A line ends at its first line feed: what follows it is a line of its own, so a CR LF
  // pair after the line feed is an empty line.
  expectExchanges({
      {"  perft 1\n", "20\n"},
      {"\t perft 1\n", "20\n"},
      {"perft 1\r\n", "20\n"},
      {"perft 1\r\r\r\n", "20\n"},
      {"perft 1\n\r\r\n", "20\nIllegal move: \n"},
      {"perft 1\r\n\r\n", "20\nIllegal move: \n"},
      {"perft 1\n\n", "20\nIllegal move: \n"},
      {"perft\t 2 \r\n", "400\n"},
      {"  force\r\n\te2e4\r\nperft 2\r\n", "600\n"},
      {" \tquit\r\nperft 1\n", ""},
      {"quit now\nperft 1\n", ""},
  });
}

TEST(Protocol, GoIsRecognisedAfterBlanksAndBeforeLineEnds) {
  // On a mated position "go" has nothing to search and writes nothing, so the word is
  // seen to be recognised without a search; "GO" is a move text.
  const std::string setup = std::string("setboard ") + MATED + "\n";
  for (const char* line : {"go\n", "  go\n", "\tgo\r\n", "go\r\r\n", "go \n", "go now\n"}) {
    SCOPED_TRACE(testing::Message() << "line: " << testing::PrintToString(std::string(line)));
    EXPECT_EQ(converse(setup + line + "perft 1\nquit\n"), "0\n");
  }
  EXPECT_EQ(converse(setup + "GO\nGo\nperft 1\nquit\n"), illegal("GO") + illegal("Go") + "0\n");
}

TEST(Protocol, RefusedSetboardKeepsPositionVariantAndForceMode) {
  // The board is in a position of its own before the refused text (the 8-wide after 1. e4,
  // the 10-wide in its boot position); a reply move afterwards must be silent because force
  // mode is still on ("time 0" keeps a wrongly started think short).
  const std::vector<const char*> refused8 = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",  // seven ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
      "rnbqkbnr pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "8/8/8/8/8/8/8/8",
      "8/8/8/8/8/8/8/8 ",
      "8/8/8/8/8/8/8/8 x",
      "8/8/8/8/8/8/8/8 W",
      "8/8/8/8/8/8/8/8 w KQxq",
      "8/8/8/8/8/8/8/8 w - e9",
      "8/8/8/8/8/8/8/8 w - e0",
      "8/8/8/8/8/8/8/8 w - i3",
      "8/8/8/8/8/8/8/8 w - e",
      "8/8/8/8/8/8/8/8 w - 3e",
      "9/8/8/8/8/8/8/8 w",  // a rank longer than the board
      "44/8/8/8/8/8/8/8 w",
      "4k4/8/8/8/8/8/8/4K3 w",
      "10/10/10/10/10/10/10/10 w",
  };
  const std::string before8 = perftOf(false, AFTER_E4, 2);
  const std::string reply8 = perftOf(false, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 2);
  for (const char* fen : refused8) {
    SCOPED_TRACE(testing::Message() << "8-wide setboard " << testing::PrintToString(std::string(fen)));
    EXPECT_EQ(
        converse(std::string("time 0\nforce\ne2e4\nperft 2\nsetboard ") + fen + "\nperft 2\ne7e5\nperft 2\nquit\n"),
        before8 + "tellusererror Illegal position\n" + before8 + reply8);
  }

  const std::vector<const char*> refused10 = {
      "",
      "8/8/8/8/8/8/8/8 w",  // ranks of the other width
      "10/10/10/10/10/10/10/10 w - k3",
      "10/10/10/10/10/10/10/10 w - a9",
      "11/10/10/10/10/10/10/10 w",
      "10/10/10/10/10/10/10/10 w KQkqx",
      "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNX w KQkq - 0 1",
  };
  const std::string before10 = perftOf(true, BOOT_10, 2);
  const std::string reply10 = perftOf(true, "10/10/5k4/1P4N3/7Q2/1K2P2Pp1/P5P1P1/10 b - - 0 78", 2);
  for (const char* fen : refused10) {
    SCOPED_TRACE(testing::Message() << "10-wide setboard " << testing::PrintToString(std::string(fen)));
    EXPECT_EQ(converse(std::string("time 0\nvariant capablanca\nforce\nperft 2\nsetboard ") + fen +
                       "\nperft 2\nb4b5\nperft 2\nquit\n"),
              before10 + "tellusererror Illegal position\n" + before10 + reply10);
  }
}

TEST(Protocol, UnusualPositionTextsThatAreAccepted) {
  struct Case {
    bool capablanca;
    const char* fen;
    const char* perft1;
  };
  const std::vector<Case> table = {
      {false, "8/8/8/8/8/8/8/8 w", "0\n"},  // empty board, nothing after the side
      {false, "8/8/8/8/8/8/8/8w", "0\n"},   // no blank before the side letter
      {false, "8/8/8/8/8/8/8/8   b   -   -   ", "0\n"},
      {false, "4k3/8/8/8/8/8/8/4K3 b - - 300 1", "5\n"},
      {false, "4k3/8/8/8/8/8/8/4K3\tw\t-\t-", "5\n"},
      {false, "4k/8/8/8/8/8/8/4K3 w", "5\n"},                     // a short rank leaves its row empty
      {false, "4k3/8/8/8/8/8/8/A3K3 w", "14\n"},                  // archbishop letters on the 8-wide board
      {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkqKQ - 0 1", "26\n"},  // repeated castling letters
      {true, "10/10/10/10/10/10/10/10 w - i3", "0\n"},
      {true, "5k4/10/10/10/10/10/10/5K4 w - - 0 1", "5\n"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << "setboard " << testing::PrintToString(std::string(c.fen)));
    EXPECT_EQ(perftOf(c.capablanca, c.fen, 1), c.perft1);
  }
}

// A move text in force mode: an illegal one is answered and leaves the position; a legal one
// is played silently, and the next position's perft 2 equals that of its FEN set up directly.
TEST(Protocol, MoveTextIsMatchedAgainstTheLegalMoves) {
  constexpr const char* PROMOTE_8 = "5k2/P3P3/8/8/8/8/8/4K3 w - - 0 1";
  constexpr const char* PROMOTE_10 = "5k4/P3P5/10/10/10/10/10/5K4 w - - 0 1";
  constexpr const char* CASTLE_8 = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  constexpr const char* CASTLE_10 = "r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 0 1";
  struct Case {
    bool capablanca;
    const char* fen;
    const char* move;
    const char* after;  // the position the move leads to, or nullptr for an illegal text
  };
  const char* B1C3 = "rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 1 1";
  const char* A2A4 = "rnbqkbnr/pppppppp/8/8/P7/8/1PPPPPPP/RNBQKBNR b KQkq a3 0 1";
  const std::vector<Case> table = {
      {false, START_8, "e2e4", AFTER_E4},
      {false, START_8, "e2e4+", AFTER_E4},
      {false, START_8, "e2e4x", AFTER_E4},  // a letter that names no piece is ignored
      {false, START_8, "e02e04", AFTER_E4},
      {false, START_8, "b1c3", B1C3},
      {false, START_8, "a2a4", A2A4},
      {false, START_8, "e2e5", nullptr},
      {false, START_8, "e7e5", nullptr},  // not White's move
      {false, START_8, "E2E4", nullptr},
      {false, START_8, "e2E4", nullptr},
      {false, START_8, "E2e4", nullptr},
      {false, START_8, "e2-e4", nullptr},
      {false, START_8, "e2e", nullptr},
      {false, START_8, "e2", nullptr},
      {false, START_8, "2e4", nullptr},
      {false, START_8, "ee2e4", nullptr},
      {false, START_8, "e2e4q", nullptr},
      {false, START_8, "e2e4p", nullptr},
      {false, START_8, "e2e4k", nullptr},
      {false, START_8, "e1g1", nullptr},
      // Squares off the board name no move, also where the square numbers would wrap
      // onto legal moves (i3i5 and e2E0 onto a2a4 and e2e4, j2c3 onto b1c3).
      {false, START_8, "i2i4", nullptr},
      {false, START_8, "i3i5", nullptr},
      {false, START_8, "j2c3", nullptr},
      {false, START_8, "e2E0", nullptr},
      {false, START_8, "a0a1", nullptr},
      {false, START_8, "a9a8", nullptr},
      {false, START_8, "a2a0", nullptr},
      {false, START_8, "e2e99999999999999999999", nullptr},
      {false, START_8, "e99999999999999999999e4", nullptr},
      {false, START_8, "j2j4", nullptr},
      {true, START_10, "j2j4", "rnabqkbcnr/pppppppppp/10/10/9P/10/PPPPPPPPP1/RNABQKBCNR b KQkq j3 0 1"},
      {true, START_10, "i2i4", "rnabqkbcnr/pppppppppp/10/10/8P1/10/PPPPPPPP1P/RNABQKBCNR b KQkq i3 0 1"},
      {true, START_10, "a2a4", "rnabqkbcnr/pppppppppp/10/10/P9/10/1PPPPPPPPP/RNABQKBCNR b KQkq a3 0 1"},
      {true, START_10, "k2k4", nullptr},
      {true, START_10, "k3k5", nullptr},
      {true, START_10, "E2E4", nullptr},
      {true, START_10, "a0a1", nullptr},
      {true, START_10, "a9a8", nullptr},
      {true, START_10, "e2e99999999999999999999", nullptr},
      // Promotions.
      {false, PROMOTE_8, "e7e8q", "4Qk2/P7/8/8/8/8/8/4K3 b - - 0 1"},
      {false, PROMOTE_8, "e7e8Q", "4Qk2/P7/8/8/8/8/8/4K3 b - - 0 1"},
      {false, PROMOTE_8, "e7e8=q", "4Qk2/P7/8/8/8/8/8/4K3 b - - 0 1"},
      {false, PROMOTE_8, "e7e8q+", "4Qk2/P7/8/8/8/8/8/4K3 b - - 0 1"},
      {false, PROMOTE_8, "e7e8n", "4Nk2/P7/8/8/8/8/8/4K3 b - - 0 1"},
      {false, PROMOTE_8, "a7a8q", "Q4k2/4P3/8/8/8/8/8/4K3 b - - 0 1"},
      {false, PROMOTE_8, "e7e8", nullptr},
      {false, PROMOTE_8, "e7e8=", nullptr},
      {false, PROMOTE_8, "e7e8p", nullptr},
      {false, PROMOTE_8, "e7e8k", nullptr},
      {false, PROMOTE_8, "e7e8x", nullptr},
      {false, PROMOTE_8, "a7a8c", nullptr},
      {false, PROMOTE_8, "a7a8a", nullptr},
      {true, PROMOTE_10, "a7a8c", "C4k4/4P5/10/10/10/10/10/5K4 b - - 0 1"},
      {true, PROMOTE_10, "a7a8C", "C4k4/4P5/10/10/10/10/10/5K4 b - - 0 1"},
      {true, PROMOTE_10, "a7a8a", "A4k4/4P5/10/10/10/10/10/5K4 b - - 0 1"},
      {true, PROMOTE_10, "a7a8=a", "A4k4/4P5/10/10/10/10/10/5K4 b - - 0 1"},
      {true, PROMOTE_10, "e7e8q", "4Qk4/P9/10/10/10/10/10/5K4 b - - 0 1"},
      {true, PROMOTE_10, "e7e8", nullptr},
      {true, PROMOTE_10, "e7e8p", nullptr},
      {true, PROMOTE_10, "e7e8k", nullptr},
      // Castling is the king's move to its target square.
      {false, CASTLE_8, "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
      {false, CASTLE_8, "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
      {false, CASTLE_8, "e1h1", nullptr},
      {false, CASTLE_8, "e1a1", nullptr},
      {true, CASTLE_10, "f1i1", "r4k3r/10/10/10/10/10/10/R6RK1 b kq - 1 1"},
      {true, CASTLE_10, "f1c1", "r4k3r/10/10/10/10/10/10/2KR5R b kq - 1 1"},
      {true, CASTLE_10, "f1h1", nullptr},
      {true, CASTLE_10, "f1j1", nullptr},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << (c.capablanca ? "10-wide " : "8-wide ") << c.fen << ", move " << c.move);
    const std::string played =
        converse(selectBoard(c.capablanca) + "time 0\nforce\nsetboard " + c.fen + "\n" + c.move + "\nperft 2\nquit\n");
    const std::string before = perftOf(c.capablanca, c.fen, 2);
    if (c.after == nullptr) {
      EXPECT_EQ(played, illegal(c.move) + before);
    } else {
      const std::string after = perftOf(c.capablanca, c.after, 2);
      EXPECT_NE(after, before);  // the count tells the two positions apart
      EXPECT_EQ(played, after);
    }
  }
}

TEST(Protocol, TenWideEngineHoldsItsBootPositionUntilNew) {
  const std::string boot = perftOf(true, BOOT_10, 1) + perftOf(true, BOOT_10, 2);
  EXPECT_EQ(boot, "36\n167\n");
  EXPECT_EQ(converse("variant capablanca\nperft 1\nperft 2\nquit\n"), boot);
  EXPECT_NE(boot, perftOf(true, START_10, 1) + perftOf(true, START_10, 2));
  EXPECT_EQ(converse("new\nvariant capablanca\nperft 1\nquit\n"), "28\n");
  EXPECT_EQ(converse("variant capablanca\nnew\nvariant capablanca\nperft 2\nquit\n"), "784\n");
}

TEST(Protocol, NewResetsBothBoardsAndSelectsTheNormalVariant) {
  // Moves on both boards in force mode, a set-up of its own on the 10-wide one, then "new"
  // from the Capablanca side: the selected board is the 8-wide one, both are at their starts.
  EXPECT_EQ(converse("force\ne2e4\ne7e5\nvariant capablanca\nb4b5\nsetboard " + std::string(START_10) +
                     "\nj2j4\nnew\nperft 2\nvariant capablanca\nperft 2\nquit\n"),
            "400\n784\n");
}

TEST(Protocol, VariantArgumentIsComparedExactly) {
  struct Case {
    const char* line;
    bool capablanca;
  };
  const std::vector<Case> table = {
      {"variant capablanca", true},
      {"variant\tcapablanca", true},
      {"variant    capablanca\r", true},
      {"variant capablanca ", false},  // the trailing blank belongs to the argument
      {"variant Capablanca", false},
      {"variant capablanca960", false},
      {"variant normal", false},
      {"variant fischerandom", false},
      {"variant", false},
  };
  for (const Case& c : table) {
    // From either variant: the line alone decides the selection.
    for (const char* prefix : {"", "variant capablanca\n"}) {
      SCOPED_TRACE(testing::Message() << "after " << testing::PrintToString(std::string(prefix)) << ": "
                                      << testing::PrintToString(std::string(c.line)));
      EXPECT_EQ(converse(std::string(prefix) + c.line + "\nperft 1\nquit\n"), c.capablanca ? "36\n" : "20\n");
    }
  }
}

TEST(Protocol, SwitchingVariantsKeepsEachBoardsPosition) {
  const std::string e4 = perftOf(false, AFTER_E4, 2);
  const std::string b5 = perftOf(true, "10/10/5k4/1P4N3/7Q2/1K2P2Pp1/P5P1P1/10 b - - 0 78", 2);
  EXPECT_EQ(converse("force\ne2e4\nvariant capablanca\nb4b5\nvariant normal\nperft 2\nvariant capablanca\nperft 2\n"
                     "variant capablanca\nperft 2\nvariant fischerandom\nperft 2\nquit\n"),
            e4 + b5 + b5 + e4);
  // A set-up goes to the selected board only.
  EXPECT_EQ(converse("variant capablanca\nsetboard " + std::string(START_10) + "\nvariant normal\nperft 1\nsetboard " +
                     MATED + "\nvariant capablanca\nperft 1\nquit\n"),
            "20\n28\n");
}

TEST(Protocol, ForceModePlaysMovesSilentlyAndColourWordsKeepTheSideToMove) {
  expectExchanges({
      {"time 0\nforce\ne2e4\n", ""},
      {"time 0\nforce\ne2e4\ne7e5\ng1f3\nquit\n", ""},
      // "white" and "black" do not hand the move to a side.
      {"force\nwhite\nperft 2\nquit\n", "400\n"},
      {"force\nblack\nperft 2\nquit\n", "400\n"},
      {"force\ne2e4\nwhite\nperft 2\nquit\n", "600\n"},
      {"force\ne2e4\nblack\nperft 2\nquit\n", "600\n"},
  });
  // "go" leaves force mode on: on a mated position it neither searches nor plays.
  EXPECT_EQ(converse(std::string("time 0\nforce\nsetboard ") + MATED + "\ngo\nsetboard " + START_8 +
                     "\ne2e4\nperft 2\nquit\n"),
            "600\n");
}

TEST(Protocol, NewWhiteAndBlackEndForceMode) {
  // With force mode off a legal move is answered by a think, which ends with a "move" line;
  // "time 0" keeps that think to its first iteration.
  for (const char* word : {"new", "white", "black"}) {
    SCOPED_TRACE(word);
    const std::string output = converse(std::string("time 0\nforce\n") + word + "\ne2e4\nquit\n");
    EXPECT_EQ(lastLine(output).rfind("move ", 0), 0u) << output;
  }
}

TEST(Protocol, PerftArgumentIsReadAsALeadingNumber) {
  expectExchanges({
      {"perft\nquit\n", "1\n"},
      {"perft \nquit\n", "1\n"},
      {"perft 0\nquit\n", "1\n"},
      {"perft -3\nquit\n", "1\n"},
      {"perft -99999999999999999999999\nquit\n", "1\n"},
      {"perft abc\nquit\n", "1\n"},
      {"perft +2\nquit\n", "400\n"},
      {"perft 2abc\nquit\n", "400\n"},
      {"perft 02\nquit\n", "400\n"},
      {"perft 3 4\nquit\n", "8902\n"},
      {"variant capablanca\nperft\nperft -1\nperft 1\nquit\n", "1\n1\n36\n"},
      {"setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nperft 99999999999999999999\nquit\n", "0\n"},
  });
}

TEST(Protocol, TimeIsSilentForAnyValue) {
  for (const char* line : {"time 500", "time 0", "time -5", "time 99999999999999999999999999999",
                           "time -99999999999999999999999999999", "time", "time abc", "time 2147483647"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(converse(std::string(line) + "\nperft 1\nquit\n"), "20\n");
  }
}

TEST(Protocol, EndOfInput) {
  expectExchanges({
      {"", ""},
      {"perft 1\n", "20\n"},  // no "quit": the end of input ends the program
      {"perft 1", "20\n"},    // a last line without its line feed is still handled
      {"perft 1\r", "20\n"},
      {"force\ne2e4\nperft 2", "600\n"},
      {"perft 1\nquit\nperft 2\nprotover 2\n", "20\n"},
      {"quit\nperft 1", ""},
      {"quit", ""},
  });
}

TEST(Protocol, OverlongLinesAreTakenInPieces) {
  // The loop reads at most 16383 characters at a time; the rest of a longer line comes
  // with the next read and is handled as a line of its own.
  constexpr size_t piece = 16383;
  const std::string longWord(20000, 'x');
  EXPECT_EQ(converse(longWord + "\nperft 1\nquit\n"),
            illegal(std::string(piece, 'x')) + illegal(std::string(20000 - piece, 'x')) + "20\n");
  // A line of exactly 16383 characters leaves its line feed for the next read.
  EXPECT_EQ(converse(std::string(piece, 'y') + "\nperft 1\nquit\n"),
            illegal(std::string(piece, 'y')) + illegal("") + "20\n");
  // A first word cut after 16383 characters: the piece with "perft 1" is a command.
  EXPECT_EQ(converse(std::string(piece, 'z') + "perft 1\nquit\n"), illegal(std::string(piece, 'z')) + "20\n");
}

}  // namespace
