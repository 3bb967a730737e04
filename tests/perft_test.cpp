// Perft against the reference counts of tests/data/perft.txt, in process: here every
// count up to a few hundred thousand leaves; perft_slow_test runs the deeper ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/makemove.h"
#include "support/moves.h"
#include "support/perft_suite.h"
#include "support/snapshot.h"

namespace tessark {
namespace {

using test::FAST_LIMIT;
using test::runSuite;

TEST(Perft, ReferenceCountsUpToAFewHundredThousandLeaves) {
  EXPECT_GT(runSuite(0, FAST_LIMIT), 0);
}

TEST(Perft, DepthZeroAndBelowCountOne) {
  auto normal = test::freshEngine<8>();
  ASSERT_TRUE(setupFromFen(normal->position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  auto wide = test::freshEngine<10>();
  ASSERT_TRUE(setupFromFen(wide->position, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1"));
  for (int depth : {0, -1, -1000}) {
    EXPECT_EQ(perft(depth, *normal), 1u) << depth;
    EXPECT_EQ(perft(depth, *wide), 1u) << depth;
  }
  // A position without moves still counts one leaf at depth 0, and none deeper.
  ASSERT_TRUE(setupFromFen(normal->position, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
  EXPECT_EQ(perft(0, *normal), 1u);
  EXPECT_EQ(perft(1, *normal), 0u);
  EXPECT_EQ(perft(5, *normal), 0u);
}

// Making and unmaking moves reorders the piece list, and the last ply is made in another
// order than the generated one. Perft puts the list back as it found it, with everything
// else, so that a count changes nothing a later search would generate moves from.
template <int W>
void expectPositionKept(const char* fen, int depth) {
  auto engine = test::engineAt<W>(fen);
  Position<W>& pos = engine->position;
  // The legal move list reorders the list, so that it no longer runs in square order.
  test::legalList(*engine);
  const test::Snapshot<W> before(pos);
  perft(depth, *engine);
  SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(depth));
  // Every field, with pieceIndex agreeing with the list, and the list in the same order.
  EXPECT_TRUE(before.matches(pos));
  for (int i = 0; i < std::min(pos.pieceCount, Board<W>::N); ++i)
    EXPECT_EQ(pos.pieceList[i], before.pieceList[i]) << "slot " << i;
  EXPECT_TRUE(positionIsConsistent(pos));
}

TEST(Perft, LeavesThePositionAsItFoundIt) {
  // Castling both ways, en passant, promotions with and without capture, checks.
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "1r2k2r/P1P3P1/8/3pP3/8/8/1p3p1p/R3K1NR w KQk d6 0 1",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"})
    for (int depth = 1; depth <= 3; ++depth) expectPositionKept<8>(fen, depth);
  for (const char* fen : {"r4k3r/pppcqppapp/10/10/10/10/PPPCQPPAPP/R4K3R w KQkq - 0 1",
                          "1r3k3r/P1P5P1/10/4pP4/10/10/1p5p1p/R4K2NR w KQk e6 0 1"})
    for (int depth = 1; depth <= 2; ++depth) expectPositionKept<10>(fen, depth);
}

}  // namespace
}  // namespace tessark
