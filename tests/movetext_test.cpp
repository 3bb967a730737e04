// Move text in process: every text read to its end goes through the legal list, whose
// making and taking back of moves reorders the piece list. Refused texts must leave the
// same order whatever made them fail, or the next search would walk its moves differently.
#include <gtest/gtest.h>

#include <vector>

#include "app/movetext.h"
#include "support/tables.h"

namespace tessark {
namespace {

template <int W>
std::vector<int> pieceOrderAfter(const char* fen, const char* word, Move* parsed = nullptr) {
  auto engine = test::engineAt<W>(fen);
  const Move m = parseMoveText(*engine, word);
  if (parsed) *parsed = m;
  return {engine->position.pieceList, engine->position.pieceList + engine->position.pieceCount};
}

TEST(MoveText, RefusedTextsLeaveThePieceListAsTheLegalListLeavesIt) {
  constexpr const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  Move parsed = 1;
  const auto byList = pieceOrderAfter<8>(start, "e2e5", &parsed);
  EXPECT_EQ(parsed, 0u);
  const auto untouched = pieceOrderAfter<8>(start, "e7e8p");  // refused before any list
  ASSERT_NE(byList, untouched) << "the legal list is expected to reorder the piece list";
  for (const char* word : {"i2i4", "e2e9", "a0a1", "e2e99999999999999999999"}) {
    EXPECT_EQ(pieceOrderAfter<8>(start, word, &parsed), byList) << word;
    EXPECT_EQ(parsed, 0u) << word;
  }
  constexpr const char* wide = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";
  const auto wideByList = pieceOrderAfter<10>(wide, "e2e5");
  EXPECT_EQ(pieceOrderAfter<10>(wide, "k2k4"), wideByList);
}

}  // namespace
}  // namespace tessark
