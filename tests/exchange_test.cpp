// The static exchange evaluation: hand-worked exchanges, and a plain model of it on every
// capture of many positions of both boards.
//
// The value goes into the move ordering score, so the engine must agree with the model to
// the unit on every capture, whatever the position: the test compares them on positions
// from random games and on random placements of pieces (kings next to the square or
// missing, sliders lined up behind pawns and behind each other, kings that can be taken),
// and checks that the position is left as found.
//
// The model (support/exchange_model.h) is the rule written out as directly as possible.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "eval/exchange.h"
#include "search/engine.h"
#include "support/exchange_model.h"
#include "support/moves.h"
#include "support/snapshot.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::engineAt;
using test::generatedList;
using test::generatedMove;
using test::legalList;
using test::modelExchange;
using test::moveText;
using test::onBoard;
using test::RAY_STEPS;
using test::Snapshot;

// How often the compared captures met the situations the test is about.
struct Coverage {
  long captures = 0;
  long kingNear = 0;           // a king square next to the target square
  long staleKing = 0;          // ... that does not hold that king
  long kingTaken = 0;          // a king on the target square
  long pawnBattery = 0;        // a queen or archbishop behind a pawn that attacks the square
  long chancellorBattery = 0;  // a chancellor behind a rook, queen or chancellor of its side
};

template <int W>
bool near(int a, int b) {
  return std::abs(a % W - b % W) <= 1 && std::abs(a / W - b / W) <= 1;
}

// The first two pieces on ray d from `square`, 0 where there is none.
template <int W>
void firstTwo(const Position<W>& pos, int square, int d, PieceCode two[2]) {
  two[0] = two[1] = 0;
  int found = 0;
  for (int x = square % W + RAY_STEPS[d][0], y = square / W + RAY_STEPS[d][1]; onBoard<W>(x, y) && found < 2;
       x += RAY_STEPS[d][0], y += RAY_STEPS[d][1])
    if (pos.board[x + W * y] != 0) two[found++] = pos.board[x + W * y];
}

template <int W>
void tally(const Position<W>& pos, Move move, Coverage& c) {
  const int to = Board<W>::to(move);
  ++c.captures;
  bool kingNear = false, stale = false;
  for (int colour = 0; colour < 2; ++colour) {
    const int k = pos.kingSquare[colour];
    if (!near<W>(k, to)) continue;
    kingNear = true;
    stale = stale || pos.board[k] != makeCode(colour, KING);
  }
  c.kingNear += kingNear;
  c.staleKing += stale;
  c.kingTaken += kindOf(pos.board[to]) == KING;
  for (int d = 0; d < 8; ++d) {
    PieceCode two[2];
    firstTwo(pos, to, d, two);
    const int colour = colourOf(two[0]), front = kindOf(two[0]), back = kindOf(two[1]);
    if (two[1] == 0 || colourOf(two[1]) != colour) continue;
    if (d < 4) {
      // The pawn must stand next to the square: then the square next to it is occupied.
      const int x = to % W + RAY_STEPS[d][0], y = to / W + RAY_STEPS[d][1];
      const bool pawnAttacks = front == PAWN && RAY_STEPS[d][1] == (colour == WHITE ? 1 : -1) && onBoard<W>(x, y) &&
                               pos.board[x + W * y] != 0;
      c.pawnBattery += pawnAttacks && (back == QUEEN || back == ARCHBISHOP);
    } else {
      c.chancellorBattery += back == CHANCELLOR && (front == ROOK || front == QUEEN || front == CHANCELLOR);
    }
  }
}

// Every generated capture of the position: the engine's value is the model's, and the
// position is as it was.
template <int W>
void compareCaptures(Engine<W>& engine, Coverage& coverage) {
  Position<W>& pos = engine.position;
  const Snapshot<W> before(pos);
  for (const Move move : generatedList(engine)) {
    if (!(Board<W>::flags(move) & FLAG_CAPTURE)) continue;
    tally(pos, move, coverage);
    const int expected = modelExchange(pos, move);
    ASSERT_EQ(staticExchange(move, pos), expected) << moveText<W>(move);
    ASSERT_TRUE(before.matches(pos)) << moveText<W>(move);
  }
}

// A placement of pieces drawn at random: many pieces of every kind, so that attackers
// crowd each other, each king present most of the time, either side to move. The side not
// to move may be in check; then the side to move can take its king. Every other placement
// crowds its pieces, kings included, into a box of 5 x 5 squares, where most captures meet
// several attackers of a kind lined up behind each other.
// With `compound`, the 8-wide board gets archbishops and chancellors too.
template <int W>
std::string randomPlacement(std::mt19937_64& random, bool compound) {
  const bool crowded = random() % 2 == 0;
  const std::string letters = W == 10 || compound ? "PPPPNNBBRRAACCQ" : "PPPPNNBBRRQQ";
  char cells[8][W];
  for (auto& row : cells)
    for (char& cell : row) cell = 0;
  const int left = int(random() % unsigned(W - 4)), top = int(random() % 4);
  // A piece that finds no free square in a few tries is left out.
  const auto place = [&](char letter, bool pawn) {
    for (int tries = 0; tries < 50; ++tries) {
      const int file = crowded ? left + int(random() % 5) : int(random() % unsigned(W));
      const int row = crowded ? top + int(random() % 5) : int(random() % 8);
      if (cells[row][file] != 0 || (pawn && (row == 0 || row == 7))) continue;
      cells[row][file] = letter;
      return;
    }
  };
  for (const char king : {'K', 'k'})
    if (random() % 8 != 0) place(king, false);
  const int pieces = crowded ? 6 + int(random() % 14) : 4 + int(random() % 28);
  for (int i = 0; i < pieces; ++i) {
    const char letter = letters[random() % letters.size()];
    place(random() % 2 ? letter : char(letter - 'A' + 'a'), letter == 'P');
  }
  std::string fen;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < W; ++file) {
      if (cells[row][file] == 0) {
        ++empty;
        continue;
      }
      if (empty) fen += std::to_string(empty);
      empty = 0;
      fen += cells[row][file];
    }
    if (empty) fen += std::to_string(empty);
    fen += row < 7 ? "/" : "";
  }
  return fen + (random() % 2 ? " b" : " w") + " - - 0 1";
}

// Plays on with generated moves made blindly (kings can be taken), comparing at each ply.
template <int W>
void playBlindly(Engine<W>& engine, std::mt19937_64& random, int plies, Coverage& coverage) {
  for (int ply = 0; ply < plies; ++ply) {
    compareCaptures(engine, coverage);
    if (::testing::Test::HasFatalFailure()) return;
    const std::vector<Move> moves = generatedList(engine);
    if (moves.empty()) return;
    UndoRecord undo;
    // A refused move changes nothing: the next ply tries again.
    makeMove(engine.position, moves[random() % moves.size()], undo);
  }
}

template <int W>
void expectCovered(const Coverage& c, bool compound) {
  std::printf(
      "%ld captures: %ld with a king near, %ld of them stale, %ld taking a king, %ld with a pawn battery, "
      "%ld with a chancellor battery\n",
      c.captures, c.kingNear, c.staleKing, c.kingTaken, c.pawnBattery, c.chancellorBattery);
  EXPECT_GT(c.kingNear, 0);
  EXPECT_GT(c.staleKing, 0);
  EXPECT_GT(c.kingTaken, 0);
  EXPECT_GT(c.pawnBattery, 0);
  EXPECT_EQ(c.chancellorBattery > 0, W == 10 || compound);
}

template <int W>
void compareOnRandomPlacements(uint64_t seed, bool compound = false) {
  std::mt19937_64 random(seed);
  Coverage coverage;
  for (int i = 0; i < 3000 && !::testing::Test::HasFatalFailure(); ++i) {
    const std::string fen = randomPlacement<W>(random, compound);
    auto engine = engineAt<W>(fen);
    playBlindly(*engine, random, 6, coverage);
  }
  expectCovered<W>(coverage, compound);
}

TEST(StaticExchange, AgreesWithTheModelOnRandomPlacements) {
  compareOnRandomPlacements<8>(0x5eed8);
  compareOnRandomPlacements<8>(0x5eed8c, true);
  compareOnRandomPlacements<10>(0x5eed10);
}

// Random legal games from the start and from positions rich in exchanges.
template <int W>
void compareOnRandomGames(const std::vector<std::string>& starts, uint64_t seed) {
  std::mt19937_64 random(seed);
  Coverage coverage;
  for (const std::string& fen : starts) {
    for (int game = 0; game < 100 && !::testing::Test::HasFatalFailure(); ++game) {
      auto engine = engineAt<W>(fen);
      for (int ply = 0; ply < 200; ++ply) {
        compareCaptures(*engine, coverage);
        if (::testing::Test::HasFatalFailure()) return;
        const std::vector<Move> legal = legalList(*engine);
        if (legal.empty()) break;
        UndoRecord undo;
        ASSERT_TRUE(makeMove(engine->position, legal[random() % legal.size()], undo));
      }
    }
  }
  std::printf("%ld captures, %ld with a king near, %ld with a pawn battery\n", coverage.captures, coverage.kingNear,
              coverage.pawnBattery);
  EXPECT_GT(coverage.kingNear, 0);
  EXPECT_GT(coverage.pawnBattery, 0);
}

TEST(StaticExchange, AgreesWithTheModelInRandomGames) {
  compareOnRandomGames<8>({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                           "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},
                          81);
  compareOnRandomGames<10>({"rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1",
                            "rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11",
                            "r4k3r/pppcqppapp/10/10/10/10/PPPCQPPAPP/R4K3R w KQkq - 0 1"},
                           101);
}

// Hand-worked exchanges on both boards.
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

}  // namespace
}  // namespace tessark
