// In-process tests of the search's building blocks: the transposition table, move ordering
// with its history and killer tables, the PV table and node accounting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/movetext.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "eval/exchange.h"
#include "search/clock.h"
#include "search/engine.h"
#include "search/nodes.h"
#include "search/ordering.h"
#include "search/tt.h"
#include "support/moves.h"
#include "support/snapshot.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::engineAt;
using test::freshEngine;
using test::generatedMove;
using test::moveText;
using test::Snapshot;
using test::squareAt;

// ---------------------------------------------------------------------------------------
// Transposition table

struct SmallTable {
  TranspositionTable table;
  explicit SmallTable(int entries = 16) { table.allocate(entries); }
  const HashEntry& slot(uint64_t hash) const { return table.entries[uint32_t(hash) % uint32_t(table.entryCount)]; }
};

constexpr uint64_t keyOf(uint32_t high, uint32_t low) { return uint64_t(high) << 32 | low; }

TEST(TranspositionTable, KeyHighMismatchMissesWithoutMove) {
  SmallTable t;
  t.table.store(40, 1, keyOf(0x1234, 5), 77, 6, -100, 100);
  Move move = 99;
  EXPECT_EQ(t.table.probe(1, keyOf(0x4321, 5), 1, -100, 100, move), NO_SCORE);
  EXPECT_EQ(move, 0u);
  EXPECT_EQ(t.table.probe(1, keyOf(0x1234, 5), 1, -100, 100, move), 40);
  EXPECT_EQ(move, 77u);
  // Same keyLow modulo the size, another keyLow: a miss too.
  EXPECT_EQ(t.table.probe(1, keyOf(0x1234, 5 + 16), 1, -100, 100, move), NO_SCORE);
  EXPECT_EQ(move, 0u);
}

TEST(TranspositionTable, ShallowSlotGivesItsMoveButNotItsScore) {
  SmallTable t;
  const uint64_t key = keyOf(7, 3);
  t.table.store(50, 2, key, 1234, 0, -100, 100);  // as the quiescence search stores
  Move move = 0;
  EXPECT_EQ(t.table.probe(2, key, 1, -100, 100, move), NO_SCORE);
  EXPECT_EQ(move, 1234u);
  EXPECT_EQ(t.table.probe(2, key, 0, -100, 100, move), 50);
  t.table.store(60, 2, key, 4321, 4, -100, 100);
  EXPECT_EQ(t.table.probe(2, key, 5, -100, 100, move), NO_SCORE);
  EXPECT_EQ(move, 4321u);
  EXPECT_EQ(t.table.probe(2, key, 4, -100, 100, move), 60);
  EXPECT_EQ(t.table.probe(2, key, 0, -100, 100, move), 60);
}

TEST(TranspositionTable, BoundsAreUsableAtEquality) {
  SmallTable t;
  Move move;
  const uint64_t upper = keyOf(1, 1), lower = keyOf(1, 2), exact = keyOf(1, 3);
  t.table.store(-20, 1, upper, 11, 3, -20, 10);  // score <= alpha: upper bound
  t.table.store(30, 1, lower, 12, 3, -10, 30);   // score >= beta: lower bound
  t.table.store(5, 1, exact, 13, 3, 0, 10);      // inside: exact
  EXPECT_EQ(t.slot(upper).bound, BOUND_UPPER);
  EXPECT_EQ(t.slot(lower).bound, BOUND_LOWER);
  EXPECT_EQ(t.slot(exact).bound, BOUND_EXACT);

  EXPECT_EQ(t.table.probe(1, upper, 3, -20, 50, move), -20);
  EXPECT_EQ(t.table.probe(1, upper, 3, -21, 50, move), NO_SCORE);
  EXPECT_EQ(move, 11u);
  EXPECT_EQ(t.table.probe(1, lower, 3, -50, 30, move), 30);
  EXPECT_EQ(t.table.probe(1, lower, 3, -50, 31, move), NO_SCORE);
  EXPECT_EQ(move, 12u);
  EXPECT_EQ(t.table.probe(1, exact, 3, 50, 60, move), 5);
  EXPECT_EQ(t.table.probe(1, exact, 3, -60, -50, move), 5);
  EXPECT_EQ(t.table.probe(1, exact, 3, 4, 6, move), 5);
}

TEST(TranspositionTable, MateScoresAreHeldRelativeToTheNode) {
  SmallTable t;
  Move move;
  const uint64_t winning = keyOf(2, 1), losing = keyOf(2, 2), plain = keyOf(2, 3);
  t.table.store(32767 - 5, 3, winning, 1, 4, -32767, 32767);
  EXPECT_EQ(t.slot(winning).score, 32767 - 2);
  EXPECT_EQ(t.table.probe(7, winning, 4, -32767, 32767, move), 32767 - 9);
  t.table.store(-32767 + 7, 5, losing, 1, 4, -32767, 32767);
  EXPECT_EQ(t.slot(losing).score, -32767 + 2);
  EXPECT_EQ(t.table.probe(2, losing, 4, -32767, 32767, move), -32767 + 4);
  // Just below the mate threshold nothing is adjusted.
  t.table.store(MATE_THRESHOLD - 1, 9, plain, 1, 4, -32767, 32767);
  EXPECT_EQ(t.slot(plain).score, MATE_THRESHOLD - 1);
  EXPECT_EQ(t.table.probe(3, plain, 4, -32767, 32767, move), MATE_THRESHOLD - 1);
}

TEST(TranspositionTable, StoreAlwaysReplacesTheSlot) {
  SmallTable t;
  Move move;
  const uint64_t a = keyOf(3, 4), b = keyOf(4, 4 + 16);  // same slot
  t.table.store(100, 1, a, 21, 12, -500, 500);
  t.table.store(7, 1, a, 22, 2, -500, 500);  // same position, shallower
  EXPECT_EQ(t.table.probe(1, a, 5, -500, 500, move), NO_SCORE);
  EXPECT_EQ(move, 22u);
  EXPECT_EQ(t.table.probe(1, a, 2, -500, 500, move), 7);
  t.table.store(100, 1, a, 23, 12, -500, 500);
  t.table.store(-3, 1, b, 24, 1, -500, 500);  // another position, shallower
  EXPECT_EQ(t.table.probe(1, a, 1, -500, 500, move), NO_SCORE);
  EXPECT_EQ(move, 0u);
  EXPECT_EQ(t.table.probe(1, b, 1, -500, 500, move), -3);
  EXPECT_EQ(move, 24u);
}

TEST(TranspositionTable, FreshOrEmptyTableMisses) {
  auto engine = freshEngine<8>();
  const TranspositionTable& table = engine->transpositionTable;
  EXPECT_EQ(table.entryCount, TT_ENTRY_COUNT);
  Move move = 5;
  // The all-zero slot matches hash 0 by key but holds no bound.
  for (uint64_t key : {0ull, 1ull, 0x123456789abcdefull, ~0ull}) {
    EXPECT_EQ(table.probe(0, key, 0, -32767, 32767, move), NO_SCORE) << key;
    EXPECT_EQ(move, 0u) << key;
  }
  TranspositionTable none;  // no storage: stores are ignored, probes miss
  none.store(10, 0, 42, 1, 1, -100, 100);
  EXPECT_EQ(none.probe(0, 42, 0, -100, 100, move), NO_SCORE);
}

// ---------------------------------------------------------------------------------------
// Move ordering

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
  for (const RootMove& r : list) order.push_back(r.move);
  // 2 and 6 tie on score and nodes; the exchange sort leaves 2 ahead.
  EXPECT_EQ(order, (std::vector<Move>{5, 4, 3, 2, 6, 1}));

  std::vector<RootMove> fresh;
  for (Move m = 1; m <= 20; ++m) fresh.push_back({m, 0, -32767});
  sortRootMoves(fresh.data(), int(fresh.size()));
  for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i].move, Move(i + 1));
}

// ---------------------------------------------------------------------------------------
// PV table and node accounting

TEST(NodeAccounting, UpdatePvCopiesTheChildRow) {
  auto engine = freshEngine<8>();
  PlyRecord* r = engine->plyRecords;
  // Ordinary case: the child's row and its terminator follow the move.
  r[4].pv[4] = 41;
  r[4].pv[5] = 42;
  r[4].pv[6] = 0;
  r[4].pv[7] = 99;
  r[3].pv[7] = 555;
  updatePv(*engine, 3, 30);
  EXPECT_EQ(r[3].pv[3], 30u);
  EXPECT_EQ(r[3].pv[4], 41u);
  EXPECT_EQ(r[3].pv[5], 42u);
  EXPECT_EQ(r[3].pv[6], 0u);
  EXPECT_EQ(r[3].pv[7], 555u);  // nothing copied past the terminator

  // Empty child row: the move and a 0 behind it.
  r[11].pv[11] = 0;
  r[10].pv[11] = 123;
  r[10].pv[12] = 124;
  updatePv(*engine, 10, 7);
  EXPECT_EQ(r[10].pv[10], 7u);
  EXPECT_EQ(r[10].pv[11], 0u);
  EXPECT_EQ(r[10].pv[12], 124u);

  // The last rows: at ply 121 only the move; at ply 120 index 121 comes from row 121 and
  // the copy ends at the row's end.
  updatePv(*engine, 121, 1210);
  EXPECT_EQ(r[121].pv[121], 1210u);
  updatePv(*engine, 120, 1200);
  EXPECT_EQ(r[120].pv[120], 1200u);
  EXPECT_EQ(r[120].pv[121], 1210u);
}

TEST(NodeAccounting, EnterNodeResetsThePlyStateAndCounts) {
  auto engine = freshEngine<8>();
  engine->deadlineTick = int32_t(tickCount() + 0x3FFFFFFFu);
  PlyRecord* r = engine->plyRecords;
  r[5].pv[5] = 9;
  r[5].reduced = true;
  r[7].mateKiller = r[7].killers[0] = r[7].killers[1] = 3;
  r[6].killers[0] = 4;
  EXPECT_TRUE(enterNode(*engine, 5));
  EXPECT_EQ(r[5].pv[5], 0u);
  EXPECT_FALSE(r[5].reduced);
  EXPECT_EQ(r[7].mateKiller, 0u);
  EXPECT_EQ(r[7].killers[0], 0u);
  EXPECT_EQ(r[7].killers[1], 0u);
  EXPECT_EQ(r[6].killers[0], 4u);  // the child's killers stay
  EXPECT_EQ(engine->nodeCount, 1u);
  EXPECT_EQ(engine->clockCheckCounter, 1);
}

TEST(NodeAccounting, ClockIsReadEveryThousandEntries) {
  auto engine = freshEngine<8>();
  engine->deadlineTick = int32_t(tickCount() - 5000u);  // already passed
  engine->clockCheckCounter = 998;
  EXPECT_TRUE(enterNode(*engine, 0));
  EXPECT_FALSE(engine->stopFlag);
  EXPECT_FALSE(enterNode(*engine, 0));  // second entry reads the clock
  EXPECT_TRUE(engine->stopFlag);
  EXPECT_EQ(engine->clockCheckCounter, 0);
  EXPECT_EQ(engine->nodeCount, 2u);

  // From a fresh count, a passed deadline is seen only at the 1000th entry.
  engine->stopFlag = false;
  for (int i = 1; i < 1000; ++i) ASSERT_TRUE(enterNode(*engine, 1)) << i;
  EXPECT_FALSE(engine->stopFlag);
  EXPECT_FALSE(enterNode(*engine, 1));
  EXPECT_TRUE(engine->stopFlag);
  EXPECT_EQ(engine->nodeCount, 1002u);

  // A deadline ahead: the reading resets the counter and the search goes on.
  engine->stopFlag = false;
  engine->deadlineTick = int32_t(tickCount() + 100000u);
  engine->clockCheckCounter = 999;
  EXPECT_TRUE(enterNode(*engine, 1));
  EXPECT_EQ(engine->clockCheckCounter, 0);
  EXPECT_FALSE(engine->stopFlag);
}

}  // namespace
}  // namespace tessark
