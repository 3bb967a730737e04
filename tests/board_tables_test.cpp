// The global tables behind the board: square geometry, the threaded movement tables and
// the hashing keys. None of this is visible through the protocol, so it is checked here
// against small independent references and a few hand-written rows.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/movetables.h"
#include "board/sliderattacks.h"
#include "board/zobrist.h"
#include "search/engine.h"
#include "support/moves.h"
#include "support/tables.h"

namespace tessark {
namespace {

class BoardTables : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureTables(); }
};

// ---- geometry

TEST_F(BoardTables, MoveWordSquareFieldsFitTheBoard) {
  EXPECT_EQ(Board<8>::squareBits, 6);  // 64 squares fit exactly in 6 bits
  EXPECT_EQ(Board<8>::squareMask, 63);
  EXPECT_EQ(Board<10>::squareBits, 7);
  EXPECT_EQ(Board<10>::squareMask, 127);
}

template <int W>
void checkGeometry() {
  constexpr int N = Board<W>::N;
  const BoardGeometry<W>& g = geometry<W>;
  for (int s = 0; s < N; ++s) {
    EXPECT_EQ(g.squareCoords[s].file, s % W) << s;
    EXPECT_EQ(g.squareCoords[s].row, s / W) << s;
  }
  EXPECT_EQ(g.squareCoords[N - 1].file, W - 1);
  EXPECT_EQ(g.squareCoords[N - 1].row, 7);

  for (int a = 0; a < N; ++a) {
    const int file = a % W, row = a / W;
    const bool fileEdge = file == 0 || file == W - 1, rowEdge = row == 0 || row == 7;
    const int expected = fileEdge && rowEdge ? 4 : fileEdge || rowEdge ? 6 : 9;
    int count = 0;
    for (int b = 0; b < N; ++b) {
      count += g.kingAdjacent[a][b];
      EXPECT_EQ(g.kingAdjacent[a][b], g.kingAdjacent[b][a]) << a << " " << b;
    }
    EXPECT_EQ(g.kingAdjacent[a][a], 1) << a;
    EXPECT_EQ(count, expected) << "square " << a;
  }
  EXPECT_EQ(g.kingAdjacent[0][W + 1], 1);  // a8, b7
  EXPECT_EQ(g.kingAdjacent[0][2], 0);      // a8, c8
  // The last file of a row and the first file of the next differ by one index only.
  for (int row = 0; row < 7; ++row) EXPECT_EQ(g.kingAdjacent[row * W + W - 1][(row + 1) * W], 0) << row;
}

TEST_F(BoardTables, GeometryOnBothWidths) {
  checkGeometry<8>();
  checkGeometry<10>();
  EXPECT_EQ(geometry<10>.squareCoords[75].file, 5);  // f1
  EXPECT_EQ(geometry<10>.squareCoords[75].row, 7);
}

// ---- movement tables

// A reference for the content of one row, built straight from the piece's leaps and rays.
struct Step {
  int dx, dy;
  bool ray;
};

const std::vector<Step>& stepsOf(int kind) {
  static const std::vector<Step> knight = {{-1, 2, false}, {-1, -2, false}, {-2, 1, false}, {-2, -1, false},
                                           {1, 2, false},  {1, -2, false},  {2, 1, false},  {2, -1, false}};
  static const std::vector<Step> king = {{-1, -1, false}, {0, -1, false}, {1, -1, false}, {1, 0, false},
                                         {1, 1, false},   {0, 1, false},  {-1, 1, false}, {-1, 0, false}};
  static const std::vector<Step> bishop = {{1, 1, true}, {1, -1, true}, {-1, 1, true}, {-1, -1, true}};
  static const std::vector<Step> rook = {{0, 1, true}, {0, -1, true}, {-1, 0, true}, {1, 0, true}};
  static const std::vector<Step> queen = {{1, 1, true}, {1, -1, true}, {-1, -1, true}, {-1, 1, true},
                                          {0, 1, true}, {0, -1, true}, {1, 0, true},   {-1, 0, true}};
  static const auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  static const std::vector<Step> archbishop = join(knight, bishop);
  static const std::vector<Step> chancellor = join(knight, rook);
  switch (kind) {
    case KNIGHT: return knight;
    case BISHOP: return bishop;
    case ROOK: return rook;
    case ARCHBISHOP: return archbishop;
    case CHANCELLOR: return chancellor;
    case QUEEN: return queen;
    default: return king;
  }
}

// The groups (one per leap or ray on the board) of the targets of `from`.
template <int W>
std::vector<std::vector<int>> referenceGroups(int kind, int from) {
  std::vector<std::vector<int>> groups;
  for (const Step& step : stepsOf(kind)) {
    std::vector<int> group;
    for (int x = from % W + step.dx, y = from / W + step.dy; x >= 0 && x < W && y >= 0 && y < 8;
         x += step.dx, y += step.dy) {
      group.push_back(x + W * y);
      if (!step.ray) break;
    }
    if (!group.empty()) groups.push_back(group);
  }
  return groups;
}

template <int W>
void checkTableAgainstReference(int kind) {
  constexpr int N = Board<W>::N;
  const MoveTable<W>& table = moveTables<W>[kind];
  for (int s = 0; s < N; ++s) {
    SCOPED_TRACE(testing::Message() << "W=" << W << " kind=" << kind << " from=" << s);
    const auto groups = referenceGroups<W>(kind, s);
    const bool lastIsLeap = !stepsOf(kind).back().ray;
    const int end = lastIsLeap ? -2 : -1;
    std::vector<int> list;
    std::vector<int> skips;
    for (size_t g = 0; g < groups.size(); ++g)
      for (int t : groups[g]) {
        list.push_back(t);
        skips.push_back(g + 1 < groups.size() ? groups[g + 1][0] : end);
      }
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(table.entry[s][s].next, list[0]);
    std::set<int> targets(list.begin(), list.end());
    ASSERT_EQ(targets.size(), list.size()) << "a square is reached twice";
    for (size_t i = 0; i < list.size(); ++i) {
      const MoveLink link = table.entry[s][list[i]];
      EXPECT_EQ(link.next, i + 1 < list.size() ? list[i + 1] : end) << "target " << list[i];
      EXPECT_EQ(link.skip, skips[i]) << "target " << list[i];
    }
    for (int t = 0; t < N; ++t) {
      if (t == s || targets.count(t)) continue;
      EXPECT_EQ(table.entry[s][t].next, -1) << "non-target " << t;
      EXPECT_EQ(table.entry[s][t].skip, -1) << "non-target " << t;
    }
  }
}

TEST_F(BoardTables, EveryRowMatchesTheLeapsAndRaysOfItsPiece) {
  for (int kind : {KNIGHT, BISHOP, ROOK, ARCHBISHOP, CHANCELLOR, QUEEN, KING}) {
    checkTableAgainstReference<8>(kind);
    checkTableAgainstReference<10>(kind);
  }
}

// The walk lists, read the way every reader reads them, hold the reference groups; the
// knight's and king's also read square by square through walkLeaps.
template <int W>
void checkWalkListsAgainstReference(int kind) {
  for (int s = 0; s < Board<W>::N; ++s) {
    SCOPED_TRACE(testing::Message() << "W=" << W << " kind=" << kind << " from=" << s);
    std::vector<std::vector<int>> groups;
    for (const WalkGroup group : walkGroups<W>(kind, s)) groups.emplace_back(group.begin(), group.end());
    const auto reference = referenceGroups<W>(kind, s);
    EXPECT_EQ(groups, reference);
    if (kind != KNIGHT && kind != KING) continue;
    std::vector<std::vector<int>> leaps;
    for (const int t : walkLeaps<W>(kind, s)) leaps.push_back({t});
    EXPECT_EQ(leaps, reference);
  }
}

TEST_F(BoardTables, WalkListsHoldTheGroupsInDescriptorOrder) {
  for (int kind : {KNIGHT, BISHOP, ROOK, ARCHBISHOP, CHANCELLOR, QUEEN, KING}) {
    checkWalkListsAgainstReference<8>(kind);
    checkWalkListsAgainstReference<10>(kind);
  }
}

TEST_F(BoardTables, HandWrittenRows) {
  // Knight on a8, 10-wide: b6 then c7; the list ends after a leap.
  const auto& knight = moveTables<10>[KNIGHT].entry[0];
  EXPECT_EQ(knight[0].next, 21);
  EXPECT_EQ(knight[21].next, 12);
  EXPECT_EQ(knight[21].skip, 12);
  EXPECT_EQ(knight[12].next, -2);
  EXPECT_EQ(knight[12].skip, -2);

  // Archbishop on a8, 10-wide: the two leaps, then the long diagonal to h1.
  const auto& archbishop = moveTables<10>[ARCHBISHOP].entry[0];
  std::vector<int> walked;
  for (int t = archbishop[0].next; t >= 0; t = archbishop[t].next) walked.push_back(t);
  EXPECT_EQ(walked, (std::vector<int>{21, 12, 11, 22, 33, 44, 55, 66, 77}));
  EXPECT_EQ(archbishop[12].skip, 11);  // the leap in front of the ray links into it
  EXPECT_EQ(archbishop[44].skip, -1);
  EXPECT_EQ(archbishop[77].next, -1);

  // Rook on a8, 8-wide: down the a-file, then along the eighth rank.
  const auto& rook = moveTables<8>[ROOK].entry[0];
  for (int t = 8; t <= 56; t += 8) EXPECT_EQ(rook[t].skip, 1) << t;
  EXPECT_EQ(rook[56].next, 1);
  EXPECT_EQ(rook[7].next, -1);
  EXPECT_EQ(rook[7].skip, -1);

  // King in the corner h1, 8-wide: three targets, ending with -2.
  const auto& king = moveTables<8>[KING].entry[63];
  walked.clear();
  for (int t = king[63].next; t >= 0; t = king[t].next) walked.push_back(t);
  EXPECT_EQ(walked, (std::vector<int>{54, 55, 62}));
  EXPECT_EQ(king[62].next, -2);
}

// The walk every reader uses: next past empty squares, skip at occupied ones.
template <int W>
std::vector<int> walk(int kind, int from, const std::set<int>& occupied) {
  const auto& row = moveTables<W>[kind].entry[from];
  std::vector<int> visited;
  for (int t = row[from].next; t >= 0; t = occupied.count(t) ? row[t].skip : row[t].next) visited.push_back(t);
  return visited;
}

using test::squareAt;

std::vector<int> squares8(std::initializer_list<const char*> names) {
  std::vector<int> out;
  for (const char* n : names) out.push_back(squareAt<8>(n));
  return out;
}

TEST_F(BoardTables, QueenWalkFromD4) {
  const int d4 = squareAt<8>("d4");
  EXPECT_EQ(walk<8>(QUEEN, d4, {}),
            squares8({"e3", "f2", "g1", "e5", "f6", "g7", "h8", "c5", "b6", "a7", "c3", "b2", "a1", "d3",
                      "d2", "d1", "d5", "d6", "d7", "d8", "e4", "f4", "g4", "h4", "c4", "b4", "a4"}));
  EXPECT_EQ(walk<8>(QUEEN, d4, {squareAt<8>("e5")}),
            squares8({"e3", "f2", "g1", "e5", "c5", "b6", "a7", "c3", "b2", "a1", "d3", "d2",
                      "d1", "d5", "d6", "d7", "d8", "e4", "f4", "g4", "h4", "c4", "b4", "a4"}));
  // A blocker on the last square of a ray jumps on to the next ray as well.
  EXPECT_EQ(walk<8>(QUEEN, d4, {squareAt<8>("a4"), squareAt<8>("g1")}).size(), 27u);
}

TEST_F(BoardTables, RookSeesAFileAndARankFromEverySquare) {
  for (int s = 0; s < 64; ++s) EXPECT_EQ(walk<8>(ROOK, s, {}).size(), 14u) << s;
  for (int s = 0; s < 80; ++s) EXPECT_EQ(walk<10>(ROOK, s, {}).size(), 16u) << s;
}

// Copies a descriptor, replacing the second byte of every ray marker.
std::vector<int8_t> withMarker(const int8_t* descriptor, int8_t marker) {
  std::vector<int8_t> copy;
  for (const int8_t* d = descriptor;; d += 2) {
    copy.push_back(d[0]);
    copy.push_back(d[0] == 127 && d[1] != 127 ? marker : d[1]);
    if (d[0] == 127 && d[1] == 127) break;
    if (d[0] == 127) {  // the ray's step
      d += 2;
      copy.push_back(d[0]);
      copy.push_back(d[1]);
    }
  }
  return copy;
}

template <int W>
void checkMarkerIgnored() {
  auto table = std::make_unique<MoveTable<W>>();
  for (int kind : {BISHOP, ROOK, ARCHBISHOP, CHANCELLOR, QUEEN})
    for (int8_t marker : {int8_t(1), int8_t(3), int8_t(0), int8_t(-5)}) {
      const std::vector<int8_t> descriptor = withMarker(MOVE_DESCRIPTORS[kind], marker);
      std::memset(table.get(), 0xFF, sizeof(MoveTable<W>));
      buildMoveTable<W>(*table, descriptor.data());
      EXPECT_EQ(std::memcmp(table.get(), &moveTables<W>[kind], sizeof(MoveTable<W>)), 0)
          << "W=" << W << " kind=" << kind << " marker=" << int(marker);
    }
}

TEST_F(BoardTables, RayMarkerValueHasNoEffect) {
  checkMarkerIgnored<8>();
  checkMarkerIgnored<10>();
}

// ---- slider attack tables

// What a slider on `square` attacks along the directions of `group` (bit d for direction d)
// over `occupied`, walked square by square on the coordinates; with `blockersOnly`, each
// ray's squares but its last (the squares that can block).
template <int W>
SquareBits<W> walkedAttacks(int square, unsigned group, SquareBits<W> occupied, bool blockersOnly = false) {
  const auto on = [](int x, int y) { return x >= 0 && x < W && y >= 0 && y < 8; };
  SquareBits<W> set = 0;
  for (int d = 0; d < 8; ++d) {
    if (((group >> d) & 1) == 0) continue;
    for (int x = square % W + LINE_DX[d], y = square / W + LINE_DY[d]; on(x, y); x += LINE_DX[d], y += LINE_DY[d]) {
      if (blockersOnly && !on(x + LINE_DX[d], y + LINE_DY[d])) break;
      set |= squareBit<W>(x + W * y);
      if ((occupied & squareBit<W>(x + W * y)) != 0) break;
    }
  }
  return set;
}

// Every pattern of pieces on the squares that can block indexes the entry of its own
// attacks: a multiplier that let two patterns with different attacks share an entry would
// show here. Pieces elsewhere must change nothing.
template <int W>
void expectSliderTablesMatchAWalk() {
  using Bits = SquareBits<W>;
  Bits scatter = 0;  // pieces all over the board
  for (int q = 0; q < Board<W>::N; q += 3) scatter |= squareBit<W>(q);
  for (int square = 0; square < Board<W>::N; ++square)
    for (int group = 0; group < 2; ++group) {
      const unsigned directions = SLIDER_GROUPS[group];
      const SliderLookup<W>& lookup = attackTables<W>.of[square][group];
      ASSERT_TRUE(lookup.mask == walkedAttacks<W>(square, directions, 0, true)) << W << " " << square;
      Bits occupied = 0;
      int patterns = 0;
      do {
        const Bits expected = walkedAttacks<W>(square, directions, occupied);
        ASSERT_TRUE(sliderAttacks(lookup, occupied | (scatter & ~lookup.mask)) == expected)
            << W << " square " << square << " group " << group << " pattern " << patterns;
        ++patterns;
        occupied = (occupied - lookup.mask) & lookup.mask;
      } while (occupied != 0);
      EXPECT_EQ(patterns, 1 << squareCount<W>(lookup.mask)) << square;
    }
}

TEST_F(BoardTables, SliderAttackTablesMatchAWalkForEveryBlockerPattern) {
  expectSliderTablesMatchAWalk<8>();
  expectSliderTablesMatchAWalk<10>();
  // Hand-written: a rook on a1 (square 56) with a piece on a4 and one on d1.
  EXPECT_EQ(lineAttacks<8>(56, uint64_t(1) << 32 | uint64_t(1) << 59), uint64_t(1) << 48 | uint64_t(1) << 40 |
                                                                           uint64_t(1) << 32 | uint64_t(1) << 57 |
                                                                           uint64_t(1) << 58 | uint64_t(1) << 59);
  // On the 10-wide board, a rook on g2 (square 66, in the high word) with pieces on b2 (61,
  // in the low word) and g5 (36): the rank crosses from one word into the other.
  SquareBits<10> expected = 0;
  for (const int q : {61, 62, 63, 64, 65, 67, 68, 69, 76, 56, 46, 36}) expected |= squareBit<10>(q);
  EXPECT_TRUE(lineAttacks<10>(66, squareBit<10>(61) | squareBit<10>(36)) == expected);
}

// The attack layer on both boards: every kind's squares from attacksFrom are those of a walk
// on the coordinates, over random occupied sets of every density, on every square.
template <int W>
void expectAttacksFromMatchAWalk() {
  using Bits = SquareBits<W>;
  constexpr int N = Board<W>::N;
  constexpr int LEAPS[8][2] = {{-1, 2}, {-1, -2}, {-2, 1}, {-2, -1}, {1, 2}, {1, -2}, {2, 1}, {2, -1}};
  const auto on = [](int x, int y) { return x >= 0 && x < W && y >= 0 && y < 8; };
  std::mt19937_64 random(W);
  for (int round = 0; round < 40; ++round) {
    Bits occupied = 0;
    const unsigned density = unsigned(round % 4) + 1;  // about 1 square in 2 .. 5
    for (int q = 0; q < N; ++q)
      if (random() % (density + 1) == 0) occupied |= squareBit<W>(q);
    for (int square = 0; square < N; ++square) {
      const int x0 = square % W, y0 = square / W;
      Bits leaps = 0, king = 0, rays[2] = {0, 0};
      for (const auto& l : LEAPS)
        if (on(x0 + l[0], y0 + l[1])) leaps |= squareBit<W>(x0 + l[0] + W * (y0 + l[1]));
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if ((dx != 0 || dy != 0) && on(x0 + dx, y0 + dy)) king |= squareBit<W>(x0 + dx + W * (y0 + dy));
      for (int d = 0; d < 8; ++d)
        for (int x = x0 + LINE_DX[d], y = y0 + LINE_DY[d]; on(x, y); x += LINE_DX[d], y += LINE_DY[d]) {
          rays[d / 4] |= squareBit<W>(x + W * y);
          if (occupied & squareBit<W>(x + W * y)) break;
        }
      const Bits expected[KING + 1] = {
          0, 0, leaps, rays[0], rays[1], leaps | rays[0], leaps | rays[1], rays[0] | rays[1], king};
      for (int kind = KNIGHT; kind <= KING; ++kind)
        ASSERT_TRUE(attacksFrom<W>(kind, square, occupied) == expected[kind])
            << "W=" << W << " kind " << kind << " square " << square << " round " << round;
    }
  }
}

TEST_F(BoardTables, AttacksFromMatchAWalkOnBothBoards) {
  expectAttacksFromMatchAWalk<8>();
  expectAttacksFromMatchAWalk<10>();
}

// ---- hashing keys

// The generator as an independent reference: a 32-bit LCG, five 15-bit draws per key.
struct ReferenceRandom {
  uint32_t state = 0;
  uint32_t draw() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
  }
  uint64_t key() {
    uint64_t x = draw();
    for (int i = 0; i < 4; ++i) x = (x << 15) ^ draw();
    return x;
  }
  // The key drawn as number `index` (1-based) after a reset.
  static uint64_t nth(long index) {
    ReferenceRandom r;
    uint64_t k = 0;
    for (long i = 0; i < index; ++i) k = r.key();
    return k;
  }
};

TEST_F(BoardTables, GeneratorDrawsAfterReset) {
  ReferenceRandom reference;
  EXPECT_EQ(reference.draw(), 38u);  // 2531011 >> 16
  resetRandom();
  ReferenceRandom fresh;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rand64(), fresh.key()) << "key " << i;
  resetRandom();
  EXPECT_EQ(rand64() >> 60, 38u & 15u);  // only the low four bits of the first draw survive
}

template <int W>
void checkKeys() {
  constexpr int N = Board<W>::N;
  const ZobristKeys<W>& z = zobrist<W>;
  EXPECT_EQ(z.blackToMove, ReferenceRandom::nth(1));
  EXPECT_EQ(z.pieceSquare[1][0], ReferenceRandom::nth(2));
  for (int s = 0; s < N; ++s) {
    EXPECT_EQ(z.pieceSquare[0][s], 0u) << s;
    EXPECT_EQ(z.pieceSquare[128][s], 0u) << s;
  }
  // Keys are drawn for all 254 non-empty codes, then the files, then the rights values:
  // the position of the last keys checks the whole drawing order.
  const long pieceKeys = 254L * N;
  EXPECT_EQ(z.pieceSquare[255][N - 1], ReferenceRandom::nth(1 + pieceKeys));
  EXPECT_EQ(z.enPassantFile[0], ReferenceRandom::nth(2 + pieceKeys));
  EXPECT_EQ(z.castling[0][1], ReferenceRandom::nth(2 + pieceKeys + W));
  EXPECT_EQ(z.castling[1][3], ReferenceRandom::nth(1 + pieceKeys + W + 6));
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(z.castling[side][0], 0u);
    EXPECT_NE(z.castling[side][3], z.castling[side][1] ^ z.castling[side][2]);
  }
}

TEST_F(BoardTables, KeysOfBothWidths) {
  checkKeys<8>();
  checkKeys<10>();
  EXPECT_EQ(zobrist<8>.blackToMove, zobrist<10>.blackToMove);
  EXPECT_EQ(zobrist<8>.pieceSquare[1][0], zobrist<10>.pieceSquare[1][0]);
}

TEST_F(BoardTables, EmptyBoardWithWhiteToMoveHashesToZero) {
  auto e8 = std::make_unique<Engine<8>>();
  ASSERT_TRUE(setupFromFen(e8->position, "8/8/8/8/8/8/8/8 w - - 0 1"));
  EXPECT_EQ(e8->position.hash, 0u);
  auto e10 = std::make_unique<Engine<10>>();
  ASSERT_TRUE(setupFromFen(e10->position, "10/10/10/10/10/10/10/10 b - - 0 1"));
  EXPECT_EQ(e10->position.hash, zobrist<10>.blackToMove);
}

}  // namespace
}  // namespace tessark
