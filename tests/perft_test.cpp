// Perft against the reference counts of tests/data/perft.txt, in process: here every
// count up to a few hundred thousand leaves; perft_slow_test runs the deeper ones.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "app/think.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "support/perft_suite.h"

namespace tessark {
namespace {

using test::FAST_LIMIT;
using test::runSuite;

TEST(Perft, ReferenceCountsUpToAFewHundredThousandLeaves) { EXPECT_GT(runSuite(0, FAST_LIMIT), 0); }

TEST(Perft, DepthZeroAndBelowCountOne) {
  test::ensureTables();
  auto normal = std::make_unique<Engine<8>>();
  ASSERT_TRUE(setupFromFen(normal->position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  auto wide = std::make_unique<Engine<10>>();
  ASSERT_TRUE(setupFromFen(wide->position, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1"));
  for (int depth : {0, -1, -1000}) {
    EXPECT_EQ(perft(depth, normal->position), 1u) << depth;
    EXPECT_EQ(perft(depth, wide->position), 1u) << depth;
  }
  // A position without moves still counts one leaf at depth 0, and none deeper.
  ASSERT_TRUE(setupFromFen(normal->position, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
  EXPECT_EQ(perft(0, normal->position), 1u);
  EXPECT_EQ(perft(1, normal->position), 0u);
  EXPECT_EQ(perft(5, normal->position), 0u);
}

// The obviously right perft: every generated move made, counted below and taken back, in
// generation order at every level, no grouping and no shortcut.
template <int W>
uint64_t plainPerft(Position<W>& pos, int depth) {
  if (depth <= 0) return 1;
  Move moves[MOVE_LIST_CAPACITY];
  const int count = generateMoves(pos, moves);
  uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    UndoRecord undo;
    if (!makeMove(pos, moves[i], undo)) continue;
    total += plainPerft(pos, depth - 1);
    unmakeMove(pos, undo);
  }
  return total;
}

// Everything a later generation or search reads: the board, the derived state and the
// piece list in its order (pieceIndex matters for occupied squares only).
template <int W>
void expectSamePosition(const Position<W>& got, const Position<W>& want) {
  EXPECT_EQ(got.hash, want.hash);
  EXPECT_EQ(std::memcmp(got.board, want.board, sizeof got.board), 0);
  ASSERT_EQ(got.pieceCount, want.pieceCount);
  for (int i = 0; i < got.pieceCount; ++i) {
    EXPECT_EQ(got.pieceList[i], want.pieceList[i]) << "slot " << i;
    EXPECT_EQ(got.pieceIndex[got.pieceList[i]], i) << "slot " << i;
  }
  EXPECT_EQ(got.epSquare, want.epSquare);
  EXPECT_EQ(got.sideToMove, want.sideToMove);
  EXPECT_EQ(got.halfmoveClock, want.halfmoveClock);
  EXPECT_EQ(got.castlingRights[0], want.castlingRights[0]);
  EXPECT_EQ(got.castlingRights[1], want.castlingRights[1]);
  EXPECT_EQ(got.material, want.material);
  EXPECT_EQ(got.pieceMaterial, want.pieceMaterial);
  EXPECT_EQ(got.kingSquare[0], want.kingSquare[0]);
  EXPECT_EQ(got.kingSquare[1], want.kingSquare[1]);
  EXPECT_EQ(got.historyCount, want.historyCount);
  EXPECT_TRUE(positionIsConsistent(got));
}

// Perft makes its last ply by piece group and then brings the piece list to the order that
// generation order gives: its counts and the position it leaves, piece-list order included,
// must equal the plain recursion's at every depth.
template <int W>
void expectPlainPerft(const char* fen, int maxDepth) {
  for (int depth = 1; depth <= maxDepth; ++depth) {
    SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(depth));
    auto engine = test::engineAt<W>(fen);
    auto model = test::engineAt<W>(fen);
    // Start from a list that no longer runs in square order: a legal move list reorders it.
    Move moves[MOVE_LIST_CAPACITY];
    legalMoves(engine->position, moves);
    legalMoves(model->position, moves);
    EXPECT_EQ(perft(depth, engine->position), plainPerft(model->position, depth));
    expectSamePosition(engine->position, model->position);
  }
}

TEST(Perft, CountsAndLeavesTheListAsThePlainRecursionDoes) {
  // Castling both ways, en passant (one that uncovers a check on the own king), promotions
  // with and without capture, checks; on the wide board promotions to A and C.
  expectPlainPerft<8>("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3);
  expectPlainPerft<8>("1r2k2r/P1P3P1/8/3pP3/8/8/1p3p1p/R3K1NR w KQk d6 0 1", 3);
  expectPlainPerft<8>("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4);
  expectPlainPerft<8>("8/8/3p4/KPp4r/1R3p1k/8/4P1P1/8 w - c6 0 1", 4);
  expectPlainPerft<8>("r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1", 4);
  expectPlainPerft<10>("r4k3r/pppcqppapp/10/10/10/10/PPPCQPPAPP/R4K3R w KQkq - 0 1", 2);
  expectPlainPerft<10>("1r3k3r/P1P5P1/10/4pP4/10/10/1p5p1p/R4K2NR w KQk e6 0 1", 3);
  expectPlainPerft<10>("r4k3r/1P8/10/10/10/10/7p2/R4K3R w KQkq - 0 1", 4);
  // Nothing to move: an empty board, a lone king that is stalemated.
  expectPlainPerft<8>("8/8/8/8/8/8/8/8 w - - 0 1", 2);
  expectPlainPerft<8>("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2);
}

// Lines of a think without their time column (characters 24 to 32).
std::string withoutTimes(const std::string& output) {
  std::string result;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (line.size() > 33 && line.rfind("move ", 0) != 0) line.replace(24, 9, "");
    result += line + '\n';
    start = end + 1;
  }
  return result;
}

template <int W>
std::string thinkAfter(const char* fen, bool plainModel) {
  auto engine = test::engineAt<W>(fen);
  if (plainModel)
    plainPerft(engine->position, 3);
  else
    perft(3, engine->position);
  engine->maxIterations = 5;
  testing::internal::CaptureStdout();
  think(*engine, INT32_MAX);
  return withoutTimes(testing::internal::GetCapturedStdout());
}

// A think after a count searches from the list order that the count left: the same lines as
// after the plain recursion's count, and (for these positions) other lines than without it.
TEST(Perft, AThinkAfterACountPrintsWhatItPrintsAfterThePlainCount) {
  const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  EXPECT_EQ(thinkAfter<8>(kiwipete, false), thinkAfter<8>(kiwipete, true));
  const char* wide = "1r3k3r/P1P5P1/10/4pP4/10/10/1p5p1p/R4K2NR w KQk e6 0 1";
  EXPECT_EQ(thinkAfter<10>(wide, false), thinkAfter<10>(wide, true));

  auto fresh = test::engineAt<8>(kiwipete);
  fresh->maxIterations = 5;
  testing::internal::CaptureStdout();
  think(*fresh, INT32_MAX);
  const std::string withoutCount = withoutTimes(testing::internal::GetCapturedStdout());
  EXPECT_NE(withoutCount, thinkAfter<8>(kiwipete, false));
}

}  // namespace
}  // namespace tessark
