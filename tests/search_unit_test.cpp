// In-process tests of the search's building blocks: the exchange evaluation, the
// transposition table, move ordering with its history and killer tables, the PV table,
// node accounting and the static evaluation.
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
// Static exchange evaluation

struct ExchangeCase {
  const char* fen;
  const char* move;
  int expected;
};

template <int W>
void checkExchanges(const std::vector<ExchangeCase>& cases) {
  for (const ExchangeCase& c : cases) {
    auto engine = engineAt<W>(c.fen);
    Position<W>& pos = engine->position;
    const Move move = generatedMove(*engine, c.move);
    const Snapshot<W> before(pos);
    EXPECT_EQ(staticExchange(move, pos), c.expected) << c.fen << " " << c.move;
    EXPECT_TRUE(before.matches(pos)) << c.fen << " " << c.move;
  }
}

TEST(StaticExchange, OrthodoxBoard) {
  checkExchanges<8>({
      // Pawn takes an undefended knight.
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 3},
      // Queen takes a pawn that a pawn defends: 1 - 10.
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -9},
      // Rook takes a rook defended by a rook; the second white rook behind the first comes
      // into view and makes the recapture pointless.
      {"3r2k1/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 5},
      // The white king recaptures the knight when the black king is not next to the square.
      {"7k/8/5n2/3p4/2K5/8/8/3R4 w - - 0 1", "d1d5", -1},
      // With both kings next to the square neither king takes part.
      {"8/8/4kn2/3p4/2K5/8/8/3R4 w - - 0 1", "d1d5", -4},
      // A bishop behind the knight would take the king for 100, so the king declines.
      {"7k/1b6/5n2/3p4/2K5/8/8/3R4 w - - 0 1", "d1d5", -4},
      // A black pawn on a6 does not defend h6 (no wrap from the h-file to the a-file).
      {"7k/8/p6n/8/8/8/8/K6R w - - 0 1", "h1h6", 3},
      // Promotions, en passant and castling are not evaluated, though the squares are
      // defended.
      {"3r1k2/4P3/2n5/8/8/8/8/4K3 w - - 0 1", "e7d8q", 0},
      {"3r1k2/4P3/2n5/8/8/8/8/4K3 w - - 0 1", "e7d8n", 0},
      {"3rk3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
      // Black's side of the board: pawn takes a rook defended by a pawn.
      {"4k3/8/8/3p4/4R3/5P2/8/4K3 b - - 0 1", "d5e4", 4},
  });
}

TEST(StaticExchange, CapablancaBoardWithCompoundPieces) {
  checkExchanges<10>({
      // Archbishop takes an undefended rook with a knight leap.
      {"9k/10/5r4/10/4A5/10/10/9K w - - 0 1", "e4f6", 5},
      // Chancellor takes a pawn that an archbishop defends along the diagonal: 1 - 8.
      {"7a1k/10/5p4/10/10/10/10/5C3K w - - 0 1", "f1f6", -7},
      // The archbishop recaptures before the queen: RxN AxR CxA QxC nets -2; with the
      // queen first it would be 0.
      {"4q4k/10/2a7/4n5/6C3/10/10/4R4K w - - 0 1", "e1e5", -2},
      // The same with a chancellor as the leaping defender.
      {"4q4k/10/2c7/4n5/6C3/10/10/4R4K w - - 0 1", "e1e5", -2},
      // An archbishop behind the capturing bishop recaptures along the diagonal.
      {"9k/10/3p6/4p5/10/2B7/1A8/9K w - - 0 1", "c3e5", -1},
      // A black pawn on a6 does not defend j6.
      {"9k/10/p8n/10/10/10/10/K8R w - - 0 1", "j1j6", 3},
      // A queen defending along a diagonal is found after the bishop walk.
      {"9k/10/4n5/10/3P6/10/1Q8/9K b - - 0 1", "e6d4", -2},
      // Capture-promotion to a chancellor and en passant: 0.
      {"3r1k4/4P5/2n7/10/10/10/10/4K5 w - - 0 1", "e7d8c", 0},
      {"3rk5/10/10/3pP5/10/10/10/4K5 w - d6 0 1", "e5d6", 0},
  });
}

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

// ---------------------------------------------------------------------------------------
// Static evaluation

template <int W>
int evaluateFen(const char* fen, int alpha = -32767, int beta = 32767) {
  auto engine = engineAt<W>(fen);
  return evaluate(engine->position, alpha, beta);
}

TEST(Evaluation, TermsOnSmallPositions) {
  EXPECT_EQ(evaluateFen<8>("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0);
  EXPECT_EQ(evaluateFen<8>("4k3/8/8/8/8/8/8/4K3 b - - 0 1"), 0);
  EXPECT_EQ(evaluateFen<10>("5k4/10/10/10/10/10/10/5K4 w - - 0 1"), 0);
  // Pawns: 75 each, +100 on the seventh rank, +50 on the sixth, nothing elsewhere.
  EXPECT_EQ(evaluateFen<8>("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"), 175);
  EXPECT_EQ(evaluateFen<8>("4k3/8/1P6/8/8/8/8/4K3 w - - 0 1"), 125);
  EXPECT_EQ(evaluateFen<8>("4k3/8/8/8/8/8/1P6/4K3 w - - 0 1"), 75);
  EXPECT_EQ(evaluateFen<8>("4k3/8/8/8/8/8/1p6/4K3 b - - 0 1"), 175);
  EXPECT_EQ(evaluateFen<8>("4k3/8/8/8/8/8/1p6/4K3 w - - 0 1"), -175);
  EXPECT_EQ(evaluateFen<10>("5k4/1P8/10/10/10/10/10/5K4 w - - 0 1"), 175);
  // A rook in the corner of an empty board reaches 14 squares: 3 * 14.
  EXPECT_EQ(evaluateFen<8>("8/8/3k4/8/8/7K/8/R7 w - - 0 1"), 500 + 42);
  // Two bishops on squares of one colour, 7 squares each: the pair still counts.
  EXPECT_EQ(evaluateFen<8>("4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1"), 650 + 2 * 14 + 50);
  EXPECT_EQ(evaluateFen<8>("4k3/8/8/8/8/8/8/B3K3 w - - 0 1"), 325 + 2 * 7);
  // Queen on b8 next to the king on a8: 20 empty squares and the king, and 30 for every
  // empty square.
  EXPECT_EQ(evaluateFen<8>("kQ6/8/8/8/8/8/8/7K b - - 0 1"), -(975 + 21 + 20 * 30));
  // Archbishop on i7 next to the king on j8: 12 empty squares (8 diagonal, 4 leaps) and
  // the king, 24 for every empty square.
  EXPECT_EQ(evaluateFen<10>("9k/8A1/10/10/10/10/10/K9 b - - 0 1"), -(800 + 2 * 13 + 12 * 24));
  // A set-up position without a black king: White's material and the rook's squares.
  EXPECT_EQ(evaluateFen<8>("4K3/8/8/8/8/8/8/R7 w - - 0 1"), 10000 + 500 + 42);
  EXPECT_EQ(evaluateFen<10>("5K4/10/10/10/10/10/10/R9 w - - 0 1"), 10000 + 500 + 3 * 16);
}

TEST(Evaluation, LazyExitNeedsMaterialStrictlyOutsideTheMargin) {
  // Queen against five pawns: material 600 for White.
  const char* fen = "4k3/ppppp3/8/8/8/8/8/3QK3 w - - 0 1";
  const int full = evaluateFen<8>(fen);
  ASSERT_NE(full, 600);
  EXPECT_EQ(evaluateFen<8>(fen, -100, 200), 600);
  EXPECT_EQ(evaluateFen<8>(fen, -100, 274), 600);
  EXPECT_EQ(evaluateFen<8>(fen, -100, 275), full);  // exactly 325 above beta
  EXPECT_EQ(evaluateFen<8>(fen, 926, 2000), 600);
  EXPECT_EQ(evaluateFen<8>(fen, 925, 2000), full);
  // From Black's side the material is -600.
  const char* black = "4k3/ppppp3/8/8/8/8/8/3QK3 b - - 0 1";
  EXPECT_EQ(evaluateFen<8>(black, -100, 200), -600);
}

// The position reflected top to bottom with the colours and the side to move exchanged.
std::string mirrorFen(const std::string& fen) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= fen.size()) {
    const size_t space = fen.find(' ', start);
    fields.push_back(fen.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  auto swapCase = [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
  };
  std::vector<std::string> ranks;
  start = 0;
  for (;;) {
    const size_t slash = fields[0].find('/', start);
    ranks.push_back(fields[0].substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string board;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (!board.empty()) board += '/';
    for (char c : *it) board += swapCase(c);
  }
  std::string result = board + (fields[1] == "w" ? " b" : " w");
  std::string castling;
  if (fields[2] != "-") {
    std::string upper, lower;
    for (char c : fields[2]) (std::isupper(static_cast<unsigned char>(c)) ? lower : upper) += swapCase(c);
    castling = upper + lower;
  }
  result += " " + (castling.empty() ? std::string("-") : castling);
  std::string ep = fields[3];
  if (ep != "-") ep[1] = char('9' - (ep[1] - '0'));
  result += " " + ep;
  for (size_t i = 4; i < fields.size(); ++i) result += " " + fields[i];
  return result;
}

TEST(Evaluation, MirrorHelperReflectsThePosition) {
  EXPECT_EQ(mirrorFen("r3k2r/1P6/8/4p3/3p4/2N1Q3/8/R3K2R w Kq e6 0 1"),
            "r3k2r/8/2n1q3/3P4/4P3/8/1p6/R3K2R b Qk e3 0 1");
}

template <int W>
void checkSymmetry(const std::vector<std::string>& fens) {
  for (const std::string& fen : fens) {
    const std::string mirrored = mirrorFen(fen);
    const int score = evaluateFen<W>(fen.c_str());
    EXPECT_EQ(score, evaluateFen<W>(mirrored.c_str())) << fen << " / " << mirrored;
    // A narrow window gives the mirror the same lazy verdict.
    EXPECT_EQ(evaluateFen<W>(fen.c_str(), -50, 50), evaluateFen<W>(mirrored.c_str(), -50, 50)) << fen;
  }
}

TEST(Evaluation, ColourFlippedMirrorsScoreTheSame) {
  checkSymmetry<8>({
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/1P6/8/4p3/3p4/2N1Q3/8/R3K2R w KQkq - 0 1",
      "kQ6/8/8/8/8/8/8/7K b - - 0 1",
      "4k3/1P4p1/2p5/8/8/5P2/6p1/B1B1K3 w - - 0 1",
      "8/2k5/1a6/8/3C4/8/5K2/8 w - - 0 1",  // compound pieces on the 8-wide board
      "r1b1k2r/ppp2ppp/2n5/3qp3/1b6/2NP1N2/PPP2PPP/R1BQKB1R w KQkq - 0 1",
  });
  checkSymmetry<10>({
      "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1",
      "rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11",
      "9k/8A1/10/10/10/10/10/K9 b - - 0 1",
      "4q4k/10/2a7/4n5/6C3/10/10/4R4K w - - 0 1",
      "r4k3r/1P6p1/2c7/4C5/3a6/10/6p3/R4K3R b KQkq - 0 1",
      "10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78",
  });
}

// On the 64-square board the mobility comes from the attack tables; it must be the walks'
// to the unit, in random games from positions with every kind of piece, archbishops and
// chancellors included, and with the window both wide and narrow.
TEST(Evaluation, AttackTablesAgreeWithTheWalks) {
  std::mt19937_64 random(64);
  int compared = 0;
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "rnackbnr/pppppppp/8/8/8/8/PPPPPPPP/RNACKBNR w - - 0 1"}) {
    for (int game = 0; game < 40; ++game) {
      auto engine = engineAt<8>(fen);
      for (int ply = 0; ply < 120; ++ply) {
        const Position<8>& pos = engine->position;
        ASSERT_EQ(evaluate(pos, -SCORE_INFINITE, SCORE_INFINITE), evaluateByWalks(pos, -SCORE_INFINITE, SCORE_INFINITE))
            << fen << " game " << game << " ply " << ply;
        ASSERT_EQ(evaluate(pos, -40, 40), evaluateByWalks(pos, -40, 40));
        ++compared;
        const std::vector<Move> legal = test::legalList(*engine);
        if (legal.empty()) break;
        UndoRecord undo;
        ASSERT_TRUE(makeMove(engine->position, legal[random() % legal.size()], undo));
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace tessark
