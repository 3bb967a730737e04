// The transposition table: slots, bounds, mate scores relative to the node, replacement.
#include <gtest/gtest.h>

#include <utility>

#include "search/engine.h"
#include "search/tt.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::freshEngine;

// With only 16 slots, keys that share a slot are easy to write by hand: low halves 5 and 21 both
// land in slot 5.
struct SmallTable {
  TranspositionTable table;
  explicit SmallTable(int entries = 16) { table.allocate(entries); }
  // Repeats the table's own indexing, the low 32 bits modulo the entry count, so that tests can
  // read the raw bound and score that probe would interpret. It does not compare keys, so it
  // returns whatever entry holds the slot.
  const HashEntry& slot(uint64_t hash) const { return table.entries[uint32_t(hash) % uint32_t(table.entryCount)]; }
};

constexpr uint64_t keyOf(uint32_t high, uint32_t low) { return uint64_t(high) << 32 | low; }

TEST(TranspositionTable, KeyHighMismatchMissesWithoutMove) {
  SmallTable t;
  t.table.store(40, 1, keyOf(0x1234, 5), 77, 6, -100, 100);
  // A nonzero start value shows that a miss writes 0 to the move instead of leaving the caller's
  // old one.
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
  // The entry was stored at depth 0 and depth 1 is asked for, so the score is withheld. The move
  // still comes back, as it can serve for ordering at any depth.
  EXPECT_EQ(t.table.probe(2, key, 1, -100, 100, move), NO_SCORE);
  EXPECT_EQ(move, 1234u);
  EXPECT_EQ(t.table.probe(2, key, 0, -100, 100, move), 50);
  t.table.store(60, 2, key, 4321, 4, -100, 100);
  EXPECT_EQ(t.table.probe(2, key, 5, -100, 100, move), NO_SCORE);
  EXPECT_EQ(move, 4321u);
  // A stored depth of 4 answers requests for 4 or less; the request for 5 above got only the move.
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

  // An upper bound of -20 settles the node only if alpha is at least -20. With alpha at -21 the
  // true score might still lie inside the window, so the next probe gives just the move. The lower
  // bound of 30 mirrors this against beta: 30 is enough, 31 is not.
  EXPECT_EQ(t.table.probe(1, upper, 3, -20, 50, move), -20);
  EXPECT_EQ(t.table.probe(1, upper, 3, -21, 50, move), NO_SCORE);
  EXPECT_EQ(move, 11u);
  EXPECT_EQ(t.table.probe(1, lower, 3, -50, 30, move), 30);
  EXPECT_EQ(t.table.probe(1, lower, 3, -50, 31, move), NO_SCORE);
  EXPECT_EQ(move, 12u);
  // An exact score needs no window test: 5 is returned with the window above it, below it and
  // around it.
  EXPECT_EQ(t.table.probe(1, exact, 3, 50, 60, move), 5);
  EXPECT_EQ(t.table.probe(1, exact, 3, -60, -50, move), 5);
  EXPECT_EQ(t.table.probe(1, exact, 3, 4, 6, move), 5);
}

TEST(TranspositionTable, MateScoresAreHeldRelativeToTheNode) {
  SmallTable t;
  Move move;
  const uint64_t winning = keyOf(2, 1), losing = keyOf(2, 2), plain = keyOf(2, 3);
  // The score is a mate 5 plies from the root, found at ply 3, so the slot holds a mate 2 plies
  // from the node (32767 - 5 + 3). Read back at ply 7, it becomes 32767 - 2 - 7 = 32767 - 9.
  t.table.store(32767 - 5, 3, winning, 1, 4, -32767, 32767);
  EXPECT_EQ(t.slot(winning).score, 32767 - 2);
  EXPECT_EQ(t.table.probe(7, winning, 4, -32767, 32767, move), 32767 - 9);
  // For the losing side the signs turn round: storing subtracts the ply (7 - 5 = 2) and probing
  // adds it (2 + 2 = 4).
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
  // The replaced entry had depth 12 and would have answered depth 5, so this miss proves that the
  // depth 2 entry took its place.
  EXPECT_EQ(t.table.probe(1, a, 5, -500, 500, move), NO_SCORE);
  EXPECT_EQ(move, 22u);
  EXPECT_EQ(t.table.probe(1, a, 2, -500, 500, move), 7);
  t.table.store(100, 1, a, 23, 12, -500, 500);
  t.table.store(-3, 1, b, 24, 1, -500, 500);  // another position, shallower
  // Storing b evicted a, and the key no longer matches, so even a's move is lost.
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
  // The ignored store had depth 1, enough for this depth 0 request, so the miss can only mean that
  // nothing was kept.
  EXPECT_EQ(none.probe(0, 42, 0, -100, 100, move), NO_SCORE);
}

// The Hash option's sizes: the largest power of two that fits, every slot empty after a
// resize or a clear, and the fill figure counting the first thousand slots.
TEST(TranspositionTable, ResizeAndClearLeaveAnEmptyTable) {
  TranspositionTable table;
  // A size of 3 rounds down to 131072 entries, twice the count for 1, and 0 gives the same table
  // as 1.
  for (const auto& [megabytes, entries] : {std::pair{1, 65536}, {4, TT_ENTRY_COUNT}, {3, 131072}, {0, 65536}}) {
    ASSERT_TRUE(table.resize(megabytes));
    EXPECT_EQ(table.entryCount, entries) << megabytes;
  }
  // The loop ended on the smallest table, so the size is set again before the fill is measured.
  ASSERT_TRUE(table.resize(4));
  EXPECT_EQ(table.permilleFull(), 0);
  // Low halves 0 to 499 fall in 500 different slots, all within the counted range, hence 500 per
  // mille.
  for (uint32_t key = 0; key < 500; ++key) table.store(7, 0, keyOf(9, key), 3, 2, -100, 100);
  EXPECT_EQ(table.permilleFull(), 500);
  Move move = 0;
  EXPECT_EQ(table.probe(0, keyOf(9, 5), 1, -100, 100, move), 7);
  table.clear();
  EXPECT_EQ(table.permilleFull(), 0);
  // The same probe hit before the clear, so neither depth nor window can explain this miss.
  EXPECT_EQ(table.probe(0, keyOf(9, 5), 1, -100, 100, move), NO_SCORE);
  EXPECT_EQ(move, 0u);
}

}  // namespace
}  // namespace tessark
