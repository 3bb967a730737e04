// Input an interface should never send, fed to the built engine: over-long lines, NUL
// bytes, bytes above 127, lone carriage returns, huge and signed numbers, malformed and
// strange positions, crowded boards, games longer than the history, long checking
// sequences, signals, and the end of either stream. Each case states the engine's reply.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/moves.h"
#include "support/tables.h"

using namespace tessark;
using tessark::test::illegal;
using tessark::test::runEngine;

namespace {

constexpr int LONGEST_LINE = LINE_BUFFER_SIZE - 1;  // characters the engine reads at once

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

std::string operator""_s(const char* text, size_t size) { return std::string(text, size); }

const std::string START_AFTER_E4_E5 = "force\ne2e4\ne7e5\nperft 1\n";

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto run = runEngine(c.input + "quit\n", 120);
    EXPECT_FALSE(run.timedOut) << c.name;
    EXPECT_EQ(run.exitStatus, 0) << c.name;
    EXPECT_EQ(run.output, c.expected) << c.name;
  }
}

TEST(BadInput, LinesAndBytes) {
  const std::string longWord(20000, 'x');
  runCases({
      // A line longer than the buffer is handled in pieces, each piece as a line.
      {"20000 characters", longWord + "\nperft 1\n",
       illegal(longWord.substr(0, LONGEST_LINE)) + illegal(longWord.substr(LONGEST_LINE)) + "20\n"},
      // Exactly a buffer's worth: the line feed does not fit and arrives as an empty line.
      {"full buffer", "perft 1" + std::string(LONGEST_LINE - 7, ' ') + "\nperft 2\n", "20\n" + illegal("") + "400\n"},
      {"blanks, then a command in the next piece", std::string(LONGEST_LINE, ' ') + "perft 1\n", illegal("") + "20\n"},
      // The line ends at a NUL, as a C string does.
      {"NUL after a command", "perft 1\0garbage\nperft 2\n"_s, "20\n400\n"},
      {"NUL first", "\0perft 1\n"_s, illegal("")},
      {"NUL inside a word", "per\0ft 1\n"_s, illegal("per")},
      {"bytes above 127", "\xe9\xff\n\xc3\xa9t\xc3\xa9 1\n", illegal("\xe9\xff") + illegal("\xc3\xa9t\xc3\xa9")},
      {"byte above 127 after a move", "force\ne2e4\xe9\nperft 1\n", "20\n"},
      {"byte above 127 as the from-file", "force\n\xe5\x32\x65\x34\n", illegal("\xe5\x32\x65\x34")},
      // A lone carriage return is no line end: "go\rquit" is one word.
      {"lone CR", "go\rquit\nperft 1\n", illegal("go\rquit") + "20\n"},
      {"trailing CRs and LFs", "perft 1\r\r\n\r\nperft 1\n\r\n", "20\n" + illegal("") + "20\n" + illegal("")},
      {"vertical tab is not a blank", "perft\v1\n", illegal("perft\v1")},
  });
}

TEST(BadInput, Numbers) {
  const std::string thirtyNines(30, '9');
  // Stalemate: perft answers 0 at any depth, so a huge depth is harmless.
  const std::string stalemate = "setboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1\n";
  runCases({
      {"thirty-digit depth", stalemate + "perft " + thirtyNines + "\nperft 1\n", "0\n0\n"},
      {"leading zeros", "perft 000000000000000000000000000002\n", "400\n"},
      {"negative and signed depths", "perft -3\nperft +2\nperft - 2\nperft -" + thirtyNines + "\nperft 2abc\n",
       "1\n400\n1\n1\n400\n"},
      {"depth without digits", "perft abc\nperft\n", "1\n1\n"},
      // Whatever "time" is given, a think with a legal move answers; huge, negative and
      // signed values are all accepted. The last "time" leaves a short budget.
      {"time values",
       "time " + thirtyNines + "\ntime 1000000000000000000\ntime -" + thirtyNines + "\ntime -5\ntime +\ntime " +
           thirtyNines + "\ntime 0\nforce\ne2e4\nperft 1\n",
       "20\n"},
      // The to-rank is read with sign and leading white space; the from-rank is digits only.
      {"signed to-rank", "force\ne2e+4\ne7e5\nperft 1\n", "29\n"},
      {"white space before the to-rank", "force\ne2e\v4\ne7e\f5\nperft 1\n", "29\n"},
      {"negative to-rank", "force\ne2e-4\n", illegal("e2e-4")},
      {"sign before the from-rank", "force\ne+2e4\ne-2e4\n", illegal("e+2e4") + illegal("e-2e4")},
      {"leading zeros in ranks", "force\ne000000000000000000000000000002e04\ne7e0005\nperft 1\n", "29\n"},
      {"thirty-digit ranks", "force\ne" + thirtyNines + "e4\ne2e" + thirtyNines + "\ne2e-" + thirtyNines + "\n",
       illegal("e" + thirtyNines + "e4") + illegal("e2e" + thirtyNines) + illegal("e2e-" + thirtyNines)},
  });
}

// Positions the interface should never send. A refused text changes nothing: the perft
// after it counts the position before.
TEST(BadInput, Positions) {
  const std::string refused = "tellusererror Illegal position\n";
  runCases({
      {"rank longer than the board", "setboard rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nperft 1\n",
       refused + "20\n"},
      {"digit run past the rank's end",
       "setboard 4k4/8/8/8/8/8/8/4K3 w - - 0 1\nsetboard 4k3/8/8/8/8/8/8/4K3P w\nperft 1\n",
       refused + refused + "20\n"},
      {"nine ranks", "setboard 4k3/8/8/8/8/8/8/4K3/8 w - - 0 1\nsetboard 8/8/8/8/8/8/8/7/k w\nperft 1\n",
       refused + refused + "20\n"},
      {"huge digit runs", "setboard 99999999999/8/8/8/8/8/8/8 w\nsetboard 999999999999999999999999999999 w\nperft 1\n",
       refused + refused + "20\n"},
      {"zero-padded digit runs", "setboard 00000000008/8/8/8/8/8/8/4K2k w - - 0 1\nperft 1\n", "5\n"},
      {"archbishop and chancellor on the 8-wide board", "setboard 4k3/8/8/8/8/8/8/A3K2C w - - 0 1\nperft 1\n", "25\n"},
      {"every letter on the 10-wide board",
       "variant capablanca\nsetboard 4k5/10/10/10/10/10/10/A3K4C w - - 0 1\nperft 1\n"
       "setboard pnbracqk2/10/10/10/10/10/10/PNBRACQK2 w - - 0 1\nperft 1\n",
       "27\n62\n"},
      // Without a White king its square is a8, where the Black king's test finds it
      // attacked whenever Black has no king either: no White move stands.
      {"no kings", "setboard 8/8/8/8/8/8/8/R7 w - - 0 1\nperft 1\nsetboard 8/8/8/8/8/8/8/8 w\nperft 2\n", "0\n0\n"},
      // Two kings of one colour are refused; the start position stays.
      {"doubled kings", "setboard 4k3/8/8/8/8/8/8/3KK3 w - - 0 1\nperft 1\nperft 2\n",
       "tellusererror Illegal position\n20\n400\n"},
      // The side not to move in check: accepted, and its king can be taken (Rxe8 is one of
      // the 16 moves; Black has no answer after it).
      {"king en prise", "setboard 4k3/8/8/8/8/8/8/4R2K w - - 0 1\nperft 1\nperft 2\nperft 3\n", "16\n61\n1020\n"},
      // A pawn on its own last row has no move; one on its first row steps forward once.
      {"pawns on the last rows", "setboard P3k3/8/8/8/8/8/8/p3K3 w - - 0 1\nperft 1\nperft 2\n", "5\n25\n"},
      {"pawns on the first rows", "setboard p3k3/8/8/8/8/8/8/P3K3 w - - 0 1\nperft 1\nperft 2\n", "6\n36\n"},
      // Rights that king and rook do not support give no castling move.
      {"rights without a rook", "setboard r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1\nperft 1\n", "15\n"},
      {"rights with the king off its square", "setboard 4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1\nperft 1\n", "24\n"},
      {"rights on a bare 10-wide board",
       "variant capablanca\nsetboard 5k4/10/10/10/10/10/10/5K4 w KQkq - 0 1\nperft 1\n", "5\n"},
      {"castling letters repeated and refused",
       "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkqKQkq - 0 1\nperft 1\nsetboard 4k3/8/8/8/8/8/8/4K3 w KA - 0 1\nperft 1\n",
       "26\n" + refused + "26\n"},
  });
}

// An en-passant field naming each square of the board, and some beyond it: only the
// square behind the pawn that could just have stepped past gives a capture.
TEST(BadInput, EnPassantOnEverySquare) {
  struct Layout {
    const char* variant;
    int width;
    const char* before;  // the placement and side
    const char* after;
    const char* target;  // the one square that gives the capture
  };
  const Layout boards[] = {
      {"normal", 8, "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - ", " 0 1\n", "d6"},
      {"capablanca", 10, "setboard 5k4/10/10/4pP4/10/10/10/5K4 w - ", " 0 1\n", "e6"},
  };
  for (const Layout& b : boards) {
    std::string input = std::string("variant ") + b.variant + "\n", expected;
    for (char file = 'a'; file <= 'k'; ++file) {
      for (char rank = '0'; rank <= '9'; ++rank) {
        const std::string square{file, rank};
        for (const std::string& text : {square, std::string{char(file - 32), rank}}) {
          input += std::string(b.before) + "-" + b.after;
          input += std::string(b.before) + text + b.after + "perft 1\n";
          const bool onBoard = file - 'a' < b.width && rank >= '1' && rank <= '8';
          if (!onBoard) expected += "tellusererror Illegal position\n";
          expected += square == b.target ? "7\n" : "6\n";
        }
      }
    }
    runCases({{b.variant, input, expected}});
  }
}

// Full boards: perft still answers at depths 1 and 2, and the engine goes on. (A random
// search for crowded layouts found no more than about 390 pseudo-legal moves for one side
// on the 10-wide board, so these boards stay below the 512 a move buffer holds.)
TEST(BadInput, CrowdedBoards) {
  runCases({
      {"8-wide board of queens",
       "setboard QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQkQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK w - - 0 1\nperft 1\nperft 2\n"
       "setboard qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqKqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqk w - - 0 1\nperft 1\nperft 2\n"
       "perft 1\n",
       "8\n0\n0\n0\n0\n"},
      {"10-wide checkerboard of chancellors",
       "variant capablanca\n"
       "setboard CcCcCcCcCk/cCcCcCcCcC/CcCcCcCcCc/cCcCcCcCcC/CcCcCcCcCc/cCcCcCcCcC/CcCcCcCcCc/KCcCcCcCcC w - - 0 1\n"
       "perft 1\nperft 2\n",
       "351\n606\n"},
      {"10-wide board of queens and chancellors with room to move",
       "variant capablanca\n"
       "setboard kQAQCACQAA/Q4C3C/A1Q5Cp/Q6CAC/C7Cr/AQ7C/p2Q4Q1/QQCACQQAAK w - - 0 1\nperft 1\nperft 2\n",
       "369\n0\n"},
  });
}

// A force-mode game of more moves than the history holds: knights back and forth.
TEST(BadInput, GameLongerThanTheHistory) {
  std::string input = "force\n";
  const int rounds = HISTORY_CAPACITY / 4 + 50;
  for (int i = 0; i < rounds; ++i) input += "g1f3\ng8f6\nf3g1\nf6g8\n";
  input += "perft 1\nperft 2\ntime 100\ngo\nperft 1\n";
  const auto run = runEngine(input + "quit\n", 300);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_EQ(run.output.substr(0, 7), "20\n400\n");
  EXPECT_EQ(run.output.find("Illegal"), std::string::npos);
  EXPECT_NE(run.output.find("\nmove "), std::string::npos);
  EXPECT_EQ(run.output.substr(run.output.size() - 3), "20\n");
}

// The text after the last "move " of the output.
std::string lastMove(const std::string& output) {
  const size_t at = output.rfind("move ");
  if (at == std::string::npos || (at > 0 && output[at - 1] != '\n')) return "";
  const size_t end = output.find('\n', at);
  return output.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
}

template <int W>
std::vector<std::string> legalTexts(const std::string& fen) {
  return test::moveTexts<W>(test::legalList(*test::engineAt<W>(fen)));
}

// Queens everywhere and kings in the open: checks go on and on, each extending the
// search, far past the depth the per-ply records cover. The think must still answer.
TEST(BadInput, LongRunsOfChecks) {
  struct Probe {
    const char* variant;
    int width;
    const char* fen;
  };
  const Probe positions[] = {
      {"normal", 8, "q1q1q1q1/1k6/q1q1q1q1/8/8/Q1Q1Q1Q1/6K1/Q1Q1Q1Q1 w - - 0 1"},
      {"normal", 8, "1k6/8/2q1q3/8/8/3Q1Q2/8/6K1 w - - 0 1"},
      {"capablanca", 10, "q1q1c1c1q1/1k8/10/10/10/10/8K1/Q1Q1C1C1Q1 w - - 0 1"},
  };
  for (const Probe& p : positions) {
    const std::string input = std::string("variant ") + p.variant + "\nsetboard " + p.fen + "\ntime 1000\ngo\n";
    const auto run = runEngine(input + "quit\n", 300);
    EXPECT_FALSE(run.timedOut) << p.fen;
    EXPECT_EQ(run.exitStatus, 0) << p.fen;
    const std::vector<std::string> legal = p.width == 8 ? legalTexts<8>(p.fen) : legalTexts<10>(p.fen);
    const std::string move = lastMove(run.output);
    EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << p.fen << ": \"" << move << "\"";
  }
}

using Child = test::EngineChild;

TEST(EndOfInput, EndsTheEngineAtOnce) {
  const auto empty = runEngine("", 60);
  EXPECT_EQ(empty.exitStatus, 0);
  EXPECT_EQ(empty.output, "");
  // A last line without its line feed is still handled.
  const auto unterminated = runEngine("perft 1", 60);
  EXPECT_EQ(unterminated.exitStatus, 0);
  EXPECT_EQ(unterminated.output, "20\n");
  // Right after "go": the think runs to its end, then the end of input ends the engine.
  const auto afterGo = runEngine("time 10\ngo\n", 60);
  EXPECT_FALSE(afterGo.timedOut);
  EXPECT_EQ(afterGo.exitStatus, 0);
  EXPECT_EQ(lastMove(afterGo.output).size(), 4u) << afterGo.output;
}

TEST(EndOfInput, QuitInTheMiddleOfTheStream) {
  const auto run = runEngine("perft 1\nquit\nperft 2\nprotover 2\n", 60);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "20\n");
}

TEST(Signals, InterruptDoesNotKillTheEngine) {
  Child child;
  ASSERT_TRUE(child.send("perft 1\n"));
  ASSERT_TRUE(child.readUntil("20\n", 60));
  child.signalChild(SIGINT);
  child.send("time 50\ngo\n");
  child.signalChild(SIGINT);
  EXPECT_TRUE(child.readUntil("\nmove ", 60)) << child.output();
  child.signalChild(SIGINT);
  child.send("new\nperft 2\n");
  EXPECT_TRUE(child.readUntil("400\n", 60)) << child.output();
  child.closeInput();
  EXPECT_EQ(child.waitForExit(60), 0);
}

// With its standard output gone the engine has no one to talk to: it must end soon after
// its next write, whether the broken pipe kills it or only fails the write.
TEST(Signals, ClosedOutputEndsTheEngine) {
  for (const bool ignoreSigpipe : {false, true}) {
    Child child(ignoreSigpipe);
    ASSERT_TRUE(child.send("perft 1\n"));
    ASSERT_TRUE(child.readUntil("20\n", 60));
    child.closeOutput();
    child.send("perft 1\nprotover 2\n");
    const int status = child.waitForExit(30);
    EXPECT_NE(status, -1) << (ignoreSigpipe ? "SIGPIPE ignored: " : "") << "still running after its output closed";
    if (status != -1) {
      EXPECT_TRUE(status == 0 || status == 128 + SIGPIPE) << status;
    }
  }
}

}  // namespace
