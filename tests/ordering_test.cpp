// Move ordering: the score bands of the ordering word, the sorts, the hash move, killers and
// the history counters, and the order of the root's moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/movetext.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "support/moves.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::engineAt;
using test::generatedMove;
using test::moveText;
using test::squareAt;

template <int W>
int scoreOf(Move word) {
  return int(word >> Board<W>::scoreShift);
}

template <int W>
int indexOf(const MoveList& list, std::string_view text) {
  for (int i = 0; i < list.count; ++i)
    if (moveText<W>(list.moves[i]) == text) return i;
  ADD_FAILURE() << "move " << text << " not in the list";
  return -1;
}

template <int W>
int scoreIn(const MoveList& list, std::string_view text) {
  const int i = indexOf<W>(list, text);
  return i < 0 ? -1 : scoreOf<W>(list.moves[i]);
}

// White: rooks a1 h1, king e1, knight c3, queen e3, pawn b7; Black: rooks a8 h8, king e8,
// pawns d4 (defended by e5) and e5 (undefended).
constexpr const char* ORDERING_8 = "r3k2r/1P6/8/4p3/3p4/2N1Q3/8/R3K2R w KQkq - 0 1";

TEST(MoveOrdering, ScoreBandsOnTheOrthodoxBoard) {
  using B = Board<8>;
  auto engine = engineAt<8>(ORDERING_8);
  const int base = B::maxScore >> 1, half = base / 2;  // 2047, 1023
  engine->historyCounters[WHITE][KNIGHT][squareAt<8>("b5")] = 200;
  const Move killer = generatedMove(*engine, "c3b5");
  const Move killers[2] = {killer, generatedMove(*engine, "c3d5")};
  const Move mateKiller = generatedMove(*engine, "e3h6");
  const Move hashMove = generatedMove(*engine, "a1b1");
  MoveList list;
  orderMoves(list, *engine, hashMove, mateKiller, killers, sideHistory(*engine), false);
  EXPECT_EQ(list.nextIndex, 0);
  // nextMove hands the moves out in the descending order of their words (below); the
  // checks read them in that order.
  MoveList handedOut = list;
  sortDescending(list.moves, 0, list.count);

  EXPECT_EQ(moveText<8>(list.moves[0]), "a1b1");
  EXPECT_EQ(scoreOf<8>(list.moves[0]), B::maxScore);
  EXPECT_EQ(scoreIn<8>(list, "e3e5"), base + 1);  // capture, exchange +1
  EXPECT_EQ(scoreIn<8>(list, "a1a8"), base + 5);
  EXPECT_EQ(scoreIn<8>(list, "e3d4"), base - half - 9);     // losing capture
  EXPECT_EQ(scoreIn<8>(list, "b7a8q"), base + 975);         // capture-promotion, no clamp
  EXPECT_EQ(scoreIn<8>(list, "b7b8q"), base - half + 975);  // promotion
  EXPECT_EQ(scoreIn<8>(list, "b7b8n"), base - half + 325);
  EXPECT_EQ(scoreIn<8>(list, "e1g1"), base - half + 306);  // castling
  EXPECT_EQ(scoreIn<8>(list, "e1c1"), base - half + 306);
  EXPECT_EQ(scoreIn<8>(list, "c3b5"), base - half + 281 + 200);  // killer with history
  EXPECT_EQ(scoreIn<8>(list, "c3d5"), base - half + 281);
  EXPECT_EQ(scoreIn<8>(list, "e3h6"), base - half + 356);  // mate killer
  EXPECT_EQ(scoreIn<8>(list, "c3a4"), base - half);        // plain quiet move

  // Captures that do not lose carry the good-capture flag; losing ones do not.
  auto flagsOf = [&](const char* text) { return B::flags(list.moves[indexOf<8>(list, text)]); };
  EXPECT_TRUE(flagsOf("e3e5") & FLAG_GOOD_CAPTURE);
  EXPECT_TRUE(flagsOf("b7a8q") & FLAG_GOOD_CAPTURE);
  EXPECT_FALSE(flagsOf("e3d4") & FLAG_GOOD_CAPTURE);
  // On the 8-wide board a killer ranks below every non-losing capture.
  EXPECT_GT(indexOf<8>(list, "c3d5"), indexOf<8>(list, "e3e5"));
  // Every word differs, and nextMove hands them out in descending order of the whole word,
  // unscored: the picked first moves and the sorted rest alike.
  for (int i = 1; i < list.count; ++i) EXPECT_GT(list.moves[i - 1], list.moves[i]);
  for (int i = 0; i < list.count; ++i) {
    EXPECT_EQ(nextMove<8>(handedOut), list.moves[i] & B::moveMask) << i;
    EXPECT_EQ(handedOut.nextIndex, i + 1);
  }
  EXPECT_EQ(nextMove<8>(handedOut), 0u);
}

// The sort orders by counting up to 64 words and by insertion beyond: both against
// std::sort, on distinct random words behind an untouched prefix.
TEST(MoveOrdering, SortDescendingOnShortAndLongLists) {
  std::mt19937 random(7);
  for (const int n : {0, 1, 2, 7, 63, 64, 65, 200}) {
    std::set<Move> distinct;
    while (int(distinct.size()) < n + 3) distinct.insert(Move(random()));
    std::vector<Move> words(distinct.begin(), distinct.end());
    std::shuffle(words.begin(), words.end(), random);
    std::vector<Move> want = words;
    std::sort(want.begin() + 3, want.end(), std::greater<Move>());
    sortDescending(words.data(), 3, int(words.size()));
    EXPECT_EQ(words, want) << n;
  }
}

TEST(MoveOrdering, HashMoveFirstEvenAsALosingCapture) {
  auto engine = engineAt<8>(ORDERING_8);
  const Move killers[2] = {0, 0};
  MoveList list;
  orderMoves(list, *engine, generatedMove(*engine, "e3d4"), 0, killers, sideHistory(*engine), false);
  sortDescending(list.moves, 0, list.count);
  EXPECT_EQ(moveText<8>(list.moves[0]), "e3d4");
  EXPECT_EQ(scoreOf<8>(list.moves[0]), Board<8>::maxScore);
}

TEST(MoveOrdering, MateKillerMatchesTheWordAsGenerated) {
  using B = Board<8>;
  auto engine = engineAt<8>(ORDERING_8);
  const Move killers[2] = {0, 0};
  const Move plain = generatedMove(*engine, "e3e5");
  MoveList list;
  orderMoves(list, *engine, 0, plain, killers, sideHistory(*engine), false);
  EXPECT_EQ(scoreIn<8>(list, "e3e5"), (B::maxScore >> 1) + 1 + 356);
  // Stored as the search plays it (with the good-capture flag) it never matches again.
  orderMoves(list, *engine, 0, plain | FLAG_GOOD_CAPTURE << B::flagShift, killers, sideHistory(*engine), false);
  EXPECT_EQ(scoreIn<8>(list, "e3e5"), (B::maxScore >> 1) + 1);
}

TEST(MoveOrdering, CapablancaPromotionsClampAndTieAheadOfTheHashMove) {
  using B = Board<10>;
  auto engine = engineAt<10>("r4k3r/1P8/10/10/10/10/10/R4K3R w KQkq - 0 1");
  const int base = B::maxScore >> 1, half = base / 2;  // 511, 255
  const Move killers[2] = {generatedMove(*engine, "a1b1"), 0};
  MoveList list;
  orderMoves(list, *engine, generatedMove(*engine, "a1a2"), 0, killers, sideHistory(*engine), false);
  sortDescending(list.moves, 0, list.count);
  // At maxScore: capture-promotions first (higher flags), then plain promotions, queen,
  // chancellor, archbishop (higher promotion bits), then the hash move.
  const std::vector<std::string> top = {"b7a8q", "b7a8c", "b7a8a", "b7b8q", "b7b8c", "b7b8a", "a1a2"};
  for (size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(moveText<10>(list.moves[i]), top[i]) << i;
    EXPECT_EQ(scoreOf<10>(list.moves[i]), B::maxScore) << i;
  }
  EXPECT_EQ(scoreIn<10>(list, "b7a8r"), base + 500);
  EXPECT_EQ(scoreIn<10>(list, "b7b8r"), base - half + 500);
  EXPECT_EQ(scoreIn<10>(list, "b7b8n"), base - half + 325);
  EXPECT_EQ(scoreIn<10>(list, "a1a8"), base + 5);
  EXPECT_EQ(scoreIn<10>(list, "f1i1"), base - half + 306);  // castling king side
  EXPECT_EQ(scoreIn<10>(list, "a1b1"), base - half + 281);
  // On the 10-wide board a quiet killer ranks above a non-losing capture.
  EXPECT_LT(indexOf<10>(list, "a1b1"), indexOf<10>(list, "a1a8"));
}

TEST(MoveOrdering, HistoryHalvesTheWholeTableBeforeOverflow) {
  auto engine = engineAt<8>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const int f3 = squareAt<8>("f3"), h3 = squareAt<8>("h3"), e5 = squareAt<8>("e5");
  const Move g1f3 = Board<8>::compose(squareAt<8>("g1"), f3);
  auto& h = engine->historyCounters;

  h[WHITE][KNIGHT][f3] = 250;
  h[WHITE][KNIGHT][h3] = 100;
  h[BLACK][PAWN][e5] = 31;
  updateHistory(*engine, g1f3, 3);  // bonus 9 would wrap
  EXPECT_EQ(h[WHITE][KNIGHT][f3], 134);
  EXPECT_EQ(h[WHITE][KNIGHT][h3], 50);
  EXPECT_EQ(h[BLACK][PAWN][e5], 15);

  updateHistory(*engine, g1f3, 16);  // bonus 0: halves, adds nothing
  EXPECT_EQ(h[WHITE][KNIGHT][f3], 67);
  EXPECT_EQ(h[WHITE][KNIGHT][h3], 25);

  updateHistory(*engine, g1f3, 17);  // bonus 289 mod 256 = 33, no wrap
  EXPECT_EQ(h[WHITE][KNIGHT][f3], 100);
  EXPECT_EQ(h[WHITE][KNIGHT][h3], 25);

  // Captures and other non-quiet moves leave the table alone.
  updateHistory(*engine, Board<8>::compose(squareAt<8>("g1"), f3, 0, FLAG_CAPTURE), 3);
  EXPECT_EQ(h[WHITE][KNIGHT][f3], 100);
}

TEST(MoveOrdering, KillerSlotsKeepTheTwoNewestQuietMoves) {
  using B = Board<8>;
  auto engine = engineAt<8>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const Move m1 = B::compose(10, 20), m2 = B::compose(11, 21), m3 = B::compose(12, 22);
  const Move* slots = engine->plyRecords[4].killers;
  const Move expected[4][2] = {{m1, 0}, {m1, m2}, {m2, m3}, {m2, m3}};
  const Move sequence[4] = {m1, m2 | Move(77) << B::scoreShift, m3, m2};  // score bits are dropped
  for (int i = 0; i < 4; ++i) {
    updateKillers(*engine, sequence[i], 4);
    EXPECT_EQ(slots[0], expected[i][0]) << i;
    EXPECT_EQ(slots[1], expected[i][1]) << i;
  }
  updateKillers(*engine, B::compose(13, 23, 0, FLAG_CAPTURE), 4);
  updateKillers(*engine, B::compose(13, 23, QUEEN), 4);
  EXPECT_EQ(slots[0], m2);
  EXPECT_EQ(slots[1], m3);
  EXPECT_EQ(engine->plyRecords[5].killers[0], 0u);
}

TEST(MoveOrdering, RootMovesSortByScoreThenNodes) {
  std::vector<RootMove> list = {
      {1, 500, -32767}, {2, 900, -32767}, {3, 10, 40}, {4, 20, 40}, {5, 0, 55}, {6, 900, -32767},
  };
  sortRootMoves(list.data(), int(list.size()));
  std::vector<Move> order;
  order.reserve(list.size());
  for (const RootMove& r : list) order.push_back(r.move);
  // 2 and 6 tie on score and nodes; the exchange sort leaves 2 ahead.
  EXPECT_EQ(order, (std::vector<Move>{5, 4, 3, 2, 6, 1}));

  std::vector<RootMove> fresh;
  for (Move m = 1; m <= 20; ++m) fresh.push_back({m, 0, -32767});
  sortRootMoves(fresh.data(), int(fresh.size()));
  for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i].move, Move(i + 1));
}

}  // namespace
}  // namespace tessark
