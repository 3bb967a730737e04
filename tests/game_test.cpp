// The game layer as the front ends use it: a refused move text changes nothing, and the
// status of a running search names the root move that stands on the board.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/game.h"
#include "board/makemove.h"
#include "support/snapshot.h"
#include "support/tables.h"

namespace tessark {
namespace {

constexpr const char* MIDDLE_GAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9";

TEST(Game, ARefusedMoveTextChangesNothing) {
  test::ensureTables();
  auto game = std::make_unique<Game>();
  ASSERT_TRUE(game->setUp(MIDDLE_GAME));
  const test::Snapshot<8> before(game->normalEngine().position);
  for (const char* text : {"e2e5", "a1a8", "e1g1", "zz", "", "c4d5q"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(game->play(text));
    const Position<8>& pos = game->normalEngine().position;
    EXPECT_TRUE(before.matches(pos));
    EXPECT_EQ(std::memcmp(pos.pieceList, before.pieceList, sizeof(int32_t) * size_t(pos.pieceCount)), 0)
        << "piece-list order";
  }
  EXPECT_FALSE(game->takeBack());
}

// Checks at every poll that the status's move in progress is the root move on the board:
// the key after it (or after it and a pass, as the null move plays one) is in the history.
class StatusCheck final : public SearchListener {
 public:
  StatusCheck(Game& game, Position<8>& root) : game_(game), root_(root), base_(root.historyCount) {}
  void improved(const RootReport&) override {}
  PollAnswer poll() override {
    const SearchStatus s = game_.status();
    const Position<8>& pos = game_.normalEngine().position;
    EXPECT_EQ(s.moveCount, game_.progress().count);
    EXPECT_GE(s.movesLeft, 0);
    EXPECT_LE(s.movesLeft, s.moveCount);
    if (pos.historyCount == base_) {
      EXPECT_EQ(s.movesLeft, s.moveCount) << "at the root itself";
      return PollAnswer::GO_ON;
    }
    if (s.movesLeft == s.moveCount) {
      ADD_FAILURE() << "a root move is on the board but none is in progress";
      return PollAnswer::DROP;
    }
    const Move move = game_.progress().rootMoves[s.moveCount - 1 - s.movesLeft].move;
    UndoRecord undo, pass;
    EXPECT_TRUE(makeMove(root_, move, undo));
    const uint64_t after = root_.hash;
    const uint64_t afterPass = makeMove(root_, Move(0), pass) ? root_.hash : after;
    if (afterPass != after) unmakeMove(root_, pass);
    unmakeMove(root_, undo);
    const uint64_t key = pos.historyCount == base_ + 1 ? pos.hash : pos.history[base_ + 1];
    EXPECT_TRUE(key == after || key == afterPass) << "root move " << s.moveCount - 1 - s.movesLeft;
    ++checked;
    return PollAnswer::GO_ON;
  }
  int checked = 0;

 private:
  Game& game_;
  Position<8>& root_;
  int base_;
};

TEST(Game, TheStatusNamesTheRootMoveInProgress) {
  test::ensureTables();
  auto game = std::make_unique<Game>();
  ASSERT_TRUE(game->setUp(MIDDLE_GAME));
  auto root = std::make_unique<Position<8>>(game->normalEngine().position);
  StatusCheck check(*game, *root);
  const SearchResult result = game->search({INT32_MAX, 8}, check);
  EXPECT_NE(result.best, 0u);
  EXPECT_FALSE(result.stopped);
  EXPECT_GT(check.checked, 50) << "polls with a root move on the board";
  // Between searches nothing is in progress.
  EXPECT_EQ(game->status().movesLeft, 0);
}

}  // namespace
}  // namespace tessark
