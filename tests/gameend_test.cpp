// How a game stands by the rules, as the interfaces are told: mate, stalemate, the
// fifty-move rule, threefold repetition (an en-passant square that no pawn can take on
// counting as none) and positions in which no mate can come.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "board/gameend.h"
#include "board/makemove.h"
#include "support/moves.h"
#include "support/tables.h"

namespace tessark {
namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(GameEnd, StandingAfterTheMovesPlayed) {
  struct Case {
    const char* fen;
    const char* moves;
    GameEnd expected;
  };
  const Case table[] = {
      {"8/8/8/8/8/5k2/6q1/7K w - - 0 1", "", GameEnd::CHECKMATE},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", GameEnd::STALEMATE},
      {"8/8/4k3/8/8/4K3/8/R7 w - - 100 80", "", GameEnd::FIFTY_MOVES},
      {"8/8/4k3/8/8/4K3/8/R7 w - - 99 80", "", GameEnd::NONE},
      {"8/8/4k3/8/8/4K3/8/4B3 w - - 0 1", "", GameEnd::DEAD_POSITION},
      {"8/8/4k3/8/8/2B1K3/8/4B3 w - - 0 1", "", GameEnd::DEAD_POSITION},  // bishops on one colour
      {"8/8/4k3/8/8/3BK3/8/4B3 w - - 0 1", "", GameEnd::NONE},
      {"8/8/4k3/8/8/3NK3/8/4B3 w - - 0 1", "", GameEnd::NONE},
      // Mate wins over the fifty-move rule.
      {"8/8/8/8/8/5k2/6q1/7K w - - 120 90", "", GameEnd::CHECKMATE},
      {START, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", GameEnd::NONE},
      {START, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", GameEnd::REPETITION},
      // The position after e2e4 comes back a third time; its first time had an en-passant
      // square that no pawn could take on.
      {START, "e2e4 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1", GameEnd::REPETITION},
      {"4k3/8/8/8/p7/8/4P3/4K3 w - - 0 1", "e2e4 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1", GameEnd::REPETITION},
      // Here d4 could take on e3: the first time was another position.
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1", GameEnd::NONE},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.fen) + " moves " + c.moves);
    auto engine = test::engineAt<8>(c.fen);
    std::istringstream words(c.moves);
    for (std::string word; words >> word;) {
      UndoRecord undo;
      ASSERT_TRUE(makeMove(engine->position, test::legalMove(*engine, word), undo)) << word;
    }
    // Asking leaves the position exactly as it was, piece-list order included.
    const Position<8> before = engine->position;
    Move moves[MOVE_LIST_CAPACITY];
    int count = -1;
    bool check = false;
    EXPECT_EQ(gameEnd(engine->position, moves, count, check), c.expected);
    EXPECT_EQ(check, c.expected == GameEnd::CHECKMATE);
    EXPECT_EQ(count == 0, c.expected == GameEnd::CHECKMATE || c.expected == GameEnd::STALEMATE);
    EXPECT_EQ(std::memcmp(engine->position.pieceList, before.pieceList, sizeof before.pieceList), 0);
    EXPECT_EQ(engine->position.checkState, before.checkState);
  }
}

}  // namespace
}  // namespace tessark
