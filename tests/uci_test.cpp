// End-to-end tests of tessark-uci: each transcript goes to the built UCI program and
// everything it writes is compared, the clock fields of "info" lines aside. The searches
// are shallow ("go depth" of a few plies), so that the output is fixed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/tables.h"
#include "support/uci.h"

namespace tessark {
namespace {

using test::asUciOutput;
using test::uciConverse;

constexpr const char* HANDSHAKE =
    "id name Tessark 0.3\n"
    "id author the Tessark developers\n"
    "option name Hash type spin default 4 min 1 max 16384\n"
    "option name Clear Hash type button\n"
    "option name Ponder type check default false\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name Skill Level type spin default 20 min 0 max 20\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 2071 min 932 max 2071\n"
    "option name Move Overhead type spin default 10 min 0 max 5000\n"
    "option name UCI_Variant type combo default chess var chess var capablanca\n"
    "uciok\n";

size_t countOf(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(Uci, HandshakeAndReadiness) {
  EXPECT_EQ(uciConverse("uci\nisready\nquit\n"), std::string(HANDSHAKE) + "readyok\n");
  // The end of input ends the program as "quit" does; nothing is read after "quit".
  EXPECT_EQ(uciConverse("uci\n"), HANDSHAKE);
  EXPECT_EQ(uciConverse("quit\nuci\nisready\n"), "");
  // Line ends of any kind, blanks around the words.
  EXPECT_EQ(uciConverse("  isready \r\n\tisready\r\r\n"), "readyok\nreadyok\n");
}

// Every bad line is answered by one "info string" line and leaves the position (and the
// variant) as it was: the search after it prints what it prints without the bad line.
TEST(Uci, BadInputGetsOneInfoStringAndChangesNothing) {
  struct Case {
    const char* line;
    const char* reply;
  };
  const std::vector<Case> table = {
      {"foo bar", "info string unknown command: foo\n"},
      {"UCI", "info string unknown command: UCI\n"},
      {"Isready", "info string unknown command: Isready\n"},
      {"position", "info string malformed position command: \n"},
      {"position startfen", "info string malformed position command: startfen\n"},
      {"position startpos e2e4", "info string malformed position command: startpos e2e4\n"},

      {"position fen 8/8/8 w - - 0 1", "info string illegal position: 8/8/8 w - - 0 1\n"},
      {"position fen kk6/8/8/8/8/8/8/7K w - - 0 1 moves h1h2",
       "info string illegal position: kk6/8/8/8/8/8/8/7K w - - 0 1\n"},
      {"position fen", "info string illegal position: \n"},
      {"position fen moves e2e4", "info string illegal position: \n"},
      {"position fen rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1",
       "info string illegal position: rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1\n"},
      {"setoption name Threads value 2", "info string unknown option: Threads\n"},
      {"setoption name Hash value 0", "info string bad value of Hash: \"0\" (a whole number from 1 to 16384)\n"},
      {"setoption name MultiPV value 2x", "info string bad value of MultiPV: \"2x\" (a whole number from 1 to 256)\n"},
      {"setoption name Skill Level value 21",
       "info string bad value of Skill Level: \"21\" (a whole number from 0 to 20)\n"},
      {"setoption name UCI_LimitStrength value yes",
       "info string bad value of UCI_LimitStrength: \"yes\" (true or false)\n"},
      {"setoption name Move Overhead value -1",
       "info string bad value of Move Overhead: \"-1\" (a whole number from 0 to 5000)\n"},
      // Options that leave a search to a depth alone.
      {"setoption name Ponder value true", ""},
      {"setoption name Move Overhead value 100", ""},
      {"setoption name UCI_Elo value 1500", ""},
      {"setoption name UCI_Variant value shogi", "info string unknown value of UCI_Variant: shogi\n"},
      {"setoption name UCI_Variant", "info string unknown value of UCI_Variant: \n"},
      {"setoption UCI_Variant value capablanca",
       "info string malformed setoption command: UCI_Variant value capablanca\n"},
      // Routine words that need no answer.
      {"", ""},
      {" \t ", ""},
      {"ucinewgame", ""},
      {"stop", ""},
      {"ponderhit", ""},
      {"debug on", ""},
  };
  const std::string before = "position startpos moves e2e4 d7d5\n";
  const std::string search = "go depth 3\n";
  const std::string plain = uciConverse(before + search);
  ASSERT_EQ(countOf(plain, "bestmove"), 1u);
  for (const Case& c : table) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(uciConverse(before + c.line + "\n" + search), c.reply + plain);
  }
}

TEST(Uci, VariantOptionSelectsTheBoard) {
  const std::string capablanca = "setoption name UCI_Variant value capablanca\nposition startpos\ngo depth 1\n";
  const std::string out = uciConverse(capablanca);
  EXPECT_EQ(out,
            "info depth 1 score cp 3 nodes 2 time T nps X pv a2a3\n"
            "info depth 1 score cp 8 nodes 4 time T nps X pv a2a4\n"
            "info depth 1 score cp 16 nodes 10 time T nps X pv d2d3\n"
            "info depth 1 score cp 18 nodes 12 time T nps X pv d2d4\n"
            "info depth 1 score cp 19 nodes 16 time T nps X pv f2f3\n"
            "info depth 1 score cp 20 nodes 30 time T nps X pv c1d3\n"
            "info depth 1 score cp 32 nodes 32 time T nps X pv h1g3\n"
            "bestmove h1g3\n");
  // Names and values without regard to case; the 10-wide board reads its own FEN and moves.
  EXPECT_EQ(uciConverse("setoption name uci_variant value Capablanca\nposition startpos\ngo depth 1\n"), out);
  EXPECT_EQ(uciConverse("setoption name UCI_Variant value capablanca\n"
                        "position fen rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1\n"
                        "go depth 1\n"),
            out);
  // Back to orthodox chess: its position was kept.
  EXPECT_EQ(uciConverse("position startpos moves e2e4\nsetoption name UCI_Variant value capablanca\n"
                        "setoption name UCI_Variant value chess\ngo depth 3\n"),
            uciConverse("position startpos moves e2e4\ngo depth 3\n"));
  // A refused move on the 10-wide board leaves its position too.
  EXPECT_EQ(uciConverse("setoption name UCI_Variant value capablanca\nposition startpos moves f2f4 f7f5\n"
                        "position startpos moves f2f4 f7f5 j1j3\ngo depth 2\n"),
            "info string illegal move: j1j3\n" +
                uciConverse("setoption name UCI_Variant value capablanca\nposition startpos moves f2f4 f7f5\n"
                            "go depth 2\n"));
}

// Mate distances are counted in moves, negative for the side that is mated; a position
// without a legal move still gets its one "bestmove".
TEST(Uci, MateScoresAndPositionsWithoutAMove) {
  EXPECT_EQ(uciConverse("position fen 6k1/8/6K1/8/8/8/8/7R w - - 0 1\ngo depth 3\n"),
            "info depth 1 score cp 533 nodes 2 time T nps X pv g6h6\n"
            "info depth 1 score cp 542 nodes 5 time T nps X pv g6g5\n"
            "info depth 1 score cp 752 nodes 14 time T nps X pv h1h7\n"
            "info depth 2 score cp 542 nodes 65 time T nps X pv h1h7 g8f8\n"
            "info depth 3 score cp 644 lowerbound nodes 99 time T nps X pv h1h7\n"
            "info depth 3 score cp 752 nodes 127 time T nps X pv h1h7 g8f8 h7f7 f8g8\n"
            "info depth 3 score mate 2 nodes 198 time T nps X pv g6f6 g8f8 h1h8\n"
            "bestmove g6f6\n");
  EXPECT_EQ(uciConverse("position fen 7k/8/6KQ/8/8/8/8/8 b - - 0 1\ngo depth 2\n"),
            "info depth 1 score cp -989 nodes 2 time T nps X pv h8g8\n"
            "info depth 2 score mate -1 nodes 32 time T nps X pv h8g8 h6g7\n"
            "bestmove h8g8\n");
  // Checkmated, stalemated, and after "go infinite" too: the score of the game's end, then
  // one "bestmove 0000".
  EXPECT_EQ(uciConverse("position fen 8/8/8/8/8/5k2/6q1/7K w - - 0 1\ngo depth 5\n"),
            "info depth 0 score mate 0\nbestmove 0000\n");
  EXPECT_EQ(uciConverse("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo wtime 1000 btime 1000\n"),
            "info depth 0 score cp 0\nbestmove 0000\n");
  EXPECT_EQ(uciConverse("position fen 8/8/8/8/8/5k2/6q1/7K w - - 0 1\ngo infinite\nstop\n"),
            "info depth 0 score mate 0\nbestmove 0000\n");
}

TEST(Uci, GoParameters) {
  const std::string depth1 = uciConverse("position startpos\ngo depth 1\n");
  ASSERT_EQ(countOf(depth1, "info depth 1 "), countOf(depth1, "info "));
  // depth 0 and below search one ply: a position with moves always gets one.
  EXPECT_EQ(uciConverse("position startpos\ngo depth 0\n"), depth1);
  EXPECT_EQ(uciConverse("position startpos\ngo depth -3\n"), depth1);
  // A malformed or unsupported parameter is named; the search goes on with the others.
  EXPECT_EQ(uciConverse("position startpos\ngo depth 1 wtime x\n"),
            "info string go wtime needs a number, not \"x\"\n" + depth1);
  EXPECT_EQ(uciConverse("position startpos\ngo depth 1 soon\n"), "info string unknown go parameter: soon\n" + depth1);
  EXPECT_EQ(uciConverse("position startpos\ngo depth 1 movestogo 30 winc 100 binc 100\n"), depth1);
  // "stop" behind "go infinite" ends it at the first look for input, after depth 1, and a
  // last line gives the figures at the stop.
  const std::string stopped = uciConverse("position startpos\ngo infinite\nstop\n");
  EXPECT_EQ(stopped.substr(0, depth1.size() - 14), depth1.substr(0, depth1.size() - 14));
  EXPECT_EQ(stopped.substr(depth1.size() - 14),
            "info depth 1 score cp 16 nodes 25 time T nps X pv e2e3\nbestmove e2e3\n");
  // "stop" belongs to the search it follows: one behind a later "go" is left for that one.
  const std::string two =
      uciConverse("position startpos\ngo depth 3\nposition startpos moves e2e4\ngo infinite\nstop\n");
  const std::string reply = uciConverse("position startpos moves e2e4\ngo depth 1\n");
  const std::string move = "bestmove e7e6\n";
  ASSERT_EQ(reply.substr(reply.size() - move.size()), move);
  EXPECT_EQ(two, uciConverse("position startpos\ngo depth 3\n") + reply.substr(0, reply.size() - move.size()) +
                     "info depth 1 score cp 0 nodes 31 time T nps X pv e7e6\n" + move);
  // A budget of nothing still gives a move (depth 1 always ends).
  const std::string hurried = uciConverse("position startpos\ngo wtime 0 btime 0\n");
  EXPECT_EQ(hurried.substr(0, depth1.size() - 14), depth1.substr(0, depth1.size() - 14));
  EXPECT_EQ(countOf(hurried, "bestmove "), 1u);
}

// Every "go" ends in exactly one "bestmove", whatever comes between.
TEST(Uci, EveryGoEndsInOneBestmove) {
  const std::string out = uciConverse(
      "position startpos\ngo depth 2\nisready\ngo movetime 1\nstop\nstop\ngo depth 1\n"
      "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 4\ngo infinite\nisready\nstop\nquit\ngo depth 1\n");
  EXPECT_EQ(countOf(out, "bestmove"), 5u);
  EXPECT_EQ(countOf(out, "readyok"), 2u);
}

// The same tree as the xboard program: the same position and depth give the same lines,
// field for field, and the same move.
TEST(Uci, SearchesTheTreeOfTheXboardThink) {
  struct Case {
    bool capablanca;
    const char* fen;
    int depth;
  };
  const std::vector<Case> table = {
      {false, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
      {false, "6k1/8/6K1/8/8/8/8/7R w - - 0 1", 6},
      {false, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7},
      {false, "7k/8/6KQ/8/8/8/8/8 b - - 0 1", 4},
      {true, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1", 5},
      {true, "rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11", 4},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.fen);
    const std::string xboard = c.capablanca ? test::thinkOutput(*test::engineAt<10>(c.fen), c.depth)
                                            : test::thinkOutput(*test::engineAt<8>(c.fen), c.depth);
    const std::string select = c.capablanca ? "setoption name UCI_Variant value capablanca\n" : "";
    EXPECT_EQ(uciConverse(select + "position fen " + c.fen + "\ngo depth " + std::to_string(c.depth) + "\n"),
              asUciOutput(xboard));
  }
}

// A live conversation: "isready" is answered while a search runs, "stop" ends it at once
// with its move, "quit" and the end of input end the program after the search's move.
TEST(Uci, AnswersDuringASearch) {
  {
    test::EngineChild engine(false, TESSARK_UCI_BINARY);
    engine.send("position startpos\ngo infinite\n");
    ASSERT_TRUE(engine.readUntil("info depth 5 ", 60));
    engine.send("isready\n");
    ASSERT_TRUE(engine.readUntil("readyok\n", 60));
    EXPECT_EQ(countOf(engine.output(), "bestmove"), 0u);
    engine.send("stop\n");
    ASSERT_TRUE(engine.readUntil("bestmove ", 60));
    engine.send("isready\nquit\n");
    EXPECT_EQ(engine.waitForExit(60), 0);
    engine.readUntil("no more output", 1);
    const std::string& out = engine.output();
    EXPECT_EQ(countOf(out, "bestmove"), 1u);
    EXPECT_EQ(countOf(out, "readyok"), 2u);
    EXPECT_GT(out.rfind("readyok"), out.find("bestmove"));
  }
  for (const char* ending : {"quit\n", ""}) {
    test::EngineChild engine(false, TESSARK_UCI_BINARY);
    engine.send("position startpos\ngo infinite\n");
    ASSERT_TRUE(engine.readUntil("info depth 5 ", 60));
    if (*ending != '\0')
      engine.send(ending);
    else
      engine.closeInput();
    ASSERT_TRUE(engine.readUntil("bestmove ", 60));
    EXPECT_EQ(engine.waitForExit(60), 0);
    EXPECT_EQ(countOf(engine.output(), "bestmove"), 1u);
  }
}

}  // namespace
}  // namespace tessark
