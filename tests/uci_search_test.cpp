// End-to-end tests of what tessark-uci's searches offer beyond the xboard program's think:
// the go forms (searchmoves, nodes, mate, perft, ponder), the options (MultiPV, Hash and
// Clear Hash, Skill Level) and the info fields (seldepth, multipv, hashfull, the last line
// of a search that was stopped). Searches are shallow or node-limited, so the output is
// fixed, the clock fields aside.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/perft.h"
#include "search/skill.h"
#include "support/engine_process.h"
#include "support/tables.h"
#include "support/uci.h"

namespace tessark {
namespace {

using test::splitLines;
using test::uciConverse;
using test::uciConverseAll;

// The number after `field` in a line, or -1.
long long fieldOf(const std::string& line, const std::string& field) {
  const size_t at = line.find(" " + field + " ");
  if (at == std::string::npos) return -1;
  return std::stoll(line.substr(at + field.size() + 2));
}

std::vector<std::string> infoLines(const std::string& output) {
  std::vector<std::string> lines;
  for (const std::string& line : splitLines(output))
    if (line.rfind("info depth", 0) == 0) lines.push_back(line);
  return lines;
}

TEST(UciSearch, InfoLinesCarrySelectiveDepthLineNumberAndTableFill) {
  EXPECT_EQ(uciConverseAll("position startpos\ngo depth 2\n"),
            "info depth 1 seldepth 1 multipv 1 score cp 1 nodes 2 time T nps X hashfull 0 pv a2a3\n"
            "info depth 1 seldepth 1 multipv 1 score cp 6 nodes 4 time T nps X hashfull 0 pv a2a4\n"
            "info depth 1 seldepth 1 multipv 1 score cp 13 nodes 10 time T nps X hashfull 0 pv d2d3\n"
            "info depth 1 seldepth 1 multipv 1 score cp 14 nodes 12 time T nps X hashfull 0 pv d2d4\n"
            "info depth 1 seldepth 1 multipv 1 score cp 16 nodes 14 time T nps X hashfull 0 pv e2e3\n"
            "info depth 2 seldepth 3 multipv 1 score cp 0 nodes 104 time T nps X hashfull 1 pv e2e3 e7e5\n"
            "bestmove e2e3 ponder e7e5\n");
}

// The listed moves are the root; the words after the list still count; moves that are not
// legal are named and left out, and a list with none legal searches every move.
TEST(UciSearch, SearchmovesRestrictsTheRoot) {
  EXPECT_EQ(uciConverse("position startpos\ngo searchmoves e2e4 d2d4 h2h5 depth 3\n"),
            "info string searchmoves: not a legal move: h2h5\n"
            "info depth 1 score cp 14 nodes 2 time T nps X pv d2d4\n"
            "info depth 1 score cp 16 nodes 4 time T nps X pv e2e4\n"
            "info depth 2 score cp 0 nodes 41 time T nps X pv e2e4 e7e5\n"
            "info depth 3 score cp 10 lowerbound nodes 145 time T nps X pv e2e4\n"
            "info depth 3 score cp 11 nodes 277 time T nps X pv e2e4 d7d5 d1f3\n"
            "info depth 3 score cp 14 nodes 460 time T nps X pv d2d4 d7d5 d1d3\n"
            "bestmove d2d4\n");
  // One move: it is played, whatever the others would score.
  const std::string only = uciConverse("position startpos\ngo depth 4 searchmoves g2g4\n");
  EXPECT_NE(only.find("bestmove g2g4\n"), std::string::npos) << only;
  for (const std::string& line : infoLines(only)) EXPECT_NE(line.find(" pv g2g4"), std::string::npos) << line;
  EXPECT_EQ(uciConverse("position startpos\ngo searchmoves e2e5 depth 2\n"),
            "info string searchmoves: not a legal move: e2e5\n"
            "info string searchmoves: no legal move listed, all are searched\n" +
                uciConverse("position startpos\ngo depth 2\n"));
}

// "nodes N" stops at N nodes exactly, with a last line that says so, once iteration 1
// (25 nodes in the start position) has given every root move a score; "mate N" stops at
// the iteration that proves a mate in N or fewer, and not before.
TEST(UciSearch, NodeAndMateLimits) {
  for (const int nodes : {1, 25, 999, 3000, 25000}) {
    const std::vector<std::string> lines =
        infoLines(uciConverse("position startpos\ngo nodes " + std::to_string(nodes) + "\n"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(fieldOf(lines.back(), "nodes"), nodes < 25 ? 25 : nodes) << lines.back();
  }
  const std::string mate = uciConverse("position fen 6k1/8/6K1/8/8/8/8/7R w - - 0 1\ngo mate 2\n");
  EXPECT_EQ(mate.substr(mate.rfind("info depth")),
            "info depth 3 score mate 2 nodes 198 time T nps X pv g6f6 g8f8 h1h8\nbestmove g6f6\n");
  // A mate in 2 does not end a search for a mate in 1: it goes on to the depth cap.
  const std::string longer = uciConverse("position fen 6k1/8/6K1/8/8/8/8/7R w - - 0 1\ngo mate 1 depth 5\n");
  EXPECT_NE(longer.find("info depth 5 "), std::string::npos) << longer;
  EXPECT_EQ(uciConverse("position startpos\ngo mate 0 depth 1\n"),
            "info string go mate needs a number of moves from 1 on: searched without it\n" +
                uciConverse("position startpos\ngo depth 1\n"));
}

// The leaves per root move, in Stockfish's layout, summing to the xboard program's perft.
TEST(UciSearch, GoPerftDividesByRootMove) {
  struct Case {
    bool capablanca;
    const char* fen;
    int depth;
    unsigned long long total;
  };
  const Case table[] = {
      {false, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
      {false, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
      {false, "8/8/8/8/8/5k2/6q1/7K w - - 0 1", 3, 0},
      {true, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1", 2, 784},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.fen);
    const std::string select = c.capablanca ? "setoption name UCI_Variant value capablanca\n" : "";
    const std::string out =
        uciConverse(select + "position fen " + c.fen + "\ngo perft " + std::to_string(c.depth) + "\nisready\n");
    const std::vector<std::string> lines = splitLines(out);
    ASSERT_GE(lines.size(), 4u);
    // MOVE: COUNT lines, a blank line, the total, a blank line; the next command after it.
    unsigned long long sum = 0;
    std::set<std::string> moves;
    for (size_t i = 0; i + 4 < lines.size(); ++i) {
      const size_t colon = lines[i].find(": ");
      ASSERT_NE(colon, std::string::npos) << lines[i];
      moves.insert(lines[i].substr(0, colon));
      sum += std::stoull(lines[i].substr(colon + 2));
    }
    EXPECT_EQ(moves.size(), lines.size() - 4);
    EXPECT_EQ(sum, c.total);
    EXPECT_EQ(lines[lines.size() - 4], "");
    EXPECT_EQ(lines[lines.size() - 3], "Nodes searched: " + std::to_string(c.total));
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "readyok");
  }
  // The position stays as perft leaves it: a search after "go perft" is the xboard
  // program's search after "perft".
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  auto engine = test::engineAt<8>(fen);
  perft(2, engine->position);
  const std::string after = uciConverse(std::string("position fen ") + fen + "\ngo perft 2\ngo depth 4\n");
  EXPECT_EQ(after.substr(after.find("Nodes searched: 2039\n\n") + 22),
            test::asUciOutput(test::thinkOutput(*engine, 4)));
}

TEST(UciSearch, MultiPvShowsTheBestLinesEachDepth) {
  // (uciConverse takes " multipv 1" out of the first line of each depth.)
  EXPECT_EQ(uciConverse("setoption name MultiPV value 3\nposition startpos moves e2e4\ngo depth 3\n"),
            "info depth 1 score cp 0 nodes 71 time T nps X pv e7e6\n"
            "info depth 1 multipv 2 score cp 0 nodes 71 time T nps X pv e7e5\n"
            "info depth 1 multipv 3 score cp -2 nodes 71 time T nps X pv d7d5\n"
            "info depth 2 score cp -11 nodes 364 time T nps X pv d7d5 d1f3\n"
            "info depth 2 multipv 2 score cp -14 nodes 364 time T nps X pv e7e6 d2d4\n"
            "info depth 2 multipv 3 score cp -14 nodes 364 time T nps X pv e7e5 d2d4\n"
            "info depth 3 score cp 0 nodes 1758 time T nps X pv e7e5 d2d4 d7d5\n"
            "info depth 3 multipv 2 score cp -1 nodes 1758 time T nps X pv g8f6 b1c3 d7d6\n"
            "info depth 3 multipv 3 score cp -2 nodes 1758 time T nps X pv d7d5\n"
            "bestmove e7e5\n");
  // No more lines than legal moves; MultiPV 1 set back is the one search again.
  EXPECT_EQ(uciConverse("setoption name MultiPV value 5\nposition fen 7k/8/6KQ/8/8/8/8/8 b - - 0 1\ngo depth 2\n"),
            "info depth 1 score cp -989 nodes 2 time T nps X pv h8g8\n"
            "info depth 2 score mate -1 nodes 32 time T nps X pv h8g8 h6g7\n"
            "bestmove h8g8\n");
  EXPECT_EQ(uciConverse("setoption name MultiPV value 4\nsetoption name MultiPV value 1\nposition startpos\n"
                        "go depth 5\n"),
            uciConverse("position startpos\ngo depth 5\n"));
}

// The table's size changes the search only through what it keeps; Clear Hash empties it.
TEST(UciSearch, HashSizeAndClearHash) {
  const auto firstFill = [](const std::string& output) {
    const std::vector<std::string> lines = infoLines(output);
    return lines.empty() ? -1 : fieldOf(lines.front(), "hashfull");
  };
  const std::string deep = "position startpos\ngo depth 8\n";
  const std::string again = "position startpos moves e2e4\ngo depth 1\n";
  EXPECT_GT(firstFill(uciConverseAll(deep + again).substr(uciConverseAll(deep).size())), 0);
  EXPECT_EQ(firstFill(uciConverseAll(deep + "setoption name Clear Hash\n" + again).substr(uciConverseAll(deep).size())),
            0);
  // A small table keeps less than the default one, a large one more; the shallow search
  // they start with is the same.
  const std::string small = uciConverse("setoption name Hash value 1\n" + deep);
  const std::string large = uciConverse("setoption name Hash value 64\n" + deep);
  const std::string plain = uciConverse(deep);
  EXPECT_EQ(small.substr(0, 300), plain.substr(0, 300));
  EXPECT_EQ(large.substr(0, 300), plain.substr(0, 300));
  EXPECT_EQ(uciConverse("setoption name Hash value 4\n" + deep), plain);
  // The size follows the variant: the 10-wide engine searches with it after the switch.
  EXPECT_EQ(uciConverse("setoption name Hash value 64\nsetoption name UCI_Variant value capablanca\n"
                        "setoption name UCI_Variant value chess\n" +
                        deep),
            large);
}

// A weaker level plays one of its best few lines, seeded: over a run of searches of one
// position it plays more than one move, each search under the level's node cap and
// showing the one line asked for.
TEST(UciSearch, SkillLevelChoosesAmongTheBestLines) {
  std::string input = "setoption name Skill Level value 0\n";
  for (int i = 0; i < 12; ++i) input += "position startpos\ngo depth 6\n";
  const std::string out = uciConverseAll(input);
  std::set<std::string> played;
  for (const std::string& line : splitLines(out)) {
    if (line.rfind("info depth", 0) == 0) {
      EXPECT_LE(fieldOf(line, "nodes"), static_cast<long long>(skillNodeLimit(0))) << line;
      EXPECT_EQ(fieldOf(line, "multipv"), 1) << line;
    } else if (line.rfind("bestmove ", 0) == 0) {
      played.insert(line.substr(9, 4));
    }
  }
  EXPECT_GT(played.size(), 1u) << out;
  // Full strength again: the one search.
  EXPECT_EQ(uciConverse("setoption name Skill Level value 3\nsetoption name Skill Level value 20\n"
                        "position startpos\ngo depth 5\n"),
            uciConverse("position startpos\ngo depth 5\n"));
  // UCI_LimitStrength picks the level from UCI_Elo; without it UCI_Elo does nothing.
  EXPECT_EQ(uciConverse("setoption name UCI_Elo value 932\nposition startpos\ngo depth 5\n"),
            uciConverse("position startpos\ngo depth 5\n"));
  EXPECT_EQ(uciConverse("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 932\n"
                        "position startpos\ngo depth 5\n"),
            uciConverse("setoption name Skill Level value 0\nposition startpos\ngo depth 5\n"));
}

// "go ponder": the search runs on the clock's budget only once "ponderhit" has come, the
// budget counted from the "go"; "bestmove" names the move expected in reply.
TEST(UciSearch, PonderhitGoesOnUnderTheGoLimits) {
  using Clock = std::chrono::steady_clock;
  test::EngineChild engine(false, TESSARK_UCI_BINARY);
  const Clock::time_point start = Clock::now();
  engine.send("position startpos\ngo ponder movetime 1500\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  engine.send("ponderhit\n");
  ASSERT_TRUE(engine.readUntil("bestmove ", 60));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The budget is the movetime less its margin of 50 ms, from the "go".
  EXPECT_GE(seconds, 1.4);
  const std::vector<std::string> lines = splitLines(engine.output());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().find("bestmove "), 0u);
  EXPECT_NE(lines.back().find(" ponder "), std::string::npos) << lines.back();
  engine.send("quit\n");
  EXPECT_EQ(engine.waitForExit(60), 0);

  // A ponder search that reaches its depth waits for "ponderhit" (or "stop") to answer.
  test::EngineChild waiting(false, TESSARK_UCI_BINARY);
  waiting.send("position startpos\ngo ponder depth 2\n");
  ASSERT_TRUE(waiting.readUntil("info depth 2 ", 60));
  EXPECT_FALSE(waiting.readUntil("bestmove", 0.5));
  waiting.send("ponderhit\n");
  ASSERT_TRUE(waiting.readUntil("bestmove e2e3 ponder e7e5\n", 60));
  waiting.send("quit\n");
  EXPECT_EQ(waiting.waitForExit(60), 0);
}

}  // namespace
}  // namespace tessark
