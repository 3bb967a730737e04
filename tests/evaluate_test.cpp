// The static evaluation: its terms on small positions, the lazy exit, colour symmetry, and
// agreement with a plain model of it in random games on both boards.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "eval/evaluate.h"
#include "search/engine.h"
#include "support/evaluate_model.h"
#include "support/moves.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::engineAt;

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

// The evaluation from the attack layer against the plain model that walks the movement
// tables, to the unit, in random games from positions with every kind of piece on both
// boards (archbishops and chancellors on the 8-wide one too), the window wide and narrow.
template <int W>
void compareWithTheModel(std::initializer_list<const char*> fens) {
  std::mt19937_64 random(64 + W);
  int compared = 0;
  for (const char* fen : fens) {
    for (int game = 0; game < 40; ++game) {
      auto engine = engineAt<W>(fen);
      for (int ply = 0; ply < 120; ++ply) {
        const Position<W>& pos = engine->position;
        ASSERT_EQ(evaluate(pos, -SCORE_INFINITE, SCORE_INFINITE),
                  test::modelEvaluate(pos, -SCORE_INFINITE, SCORE_INFINITE))
            << fen << " game " << game << " ply " << ply;
        ASSERT_EQ(evaluate(pos, -40, 40), test::modelEvaluate(pos, -40, 40));
        ++compared;
        const std::vector<Move> legal = test::legalList(*engine);
        if (legal.empty()) break;
        UndoRecord undo;
        ASSERT_TRUE(makeMove(engine->position, legal[random() % legal.size()], undo));
      }
    }
  }
  EXPECT_GT(compared, 1000 * int(fens.size()));
}

TEST(Evaluation, AgreesWithTheModelInRandomGames) {
  compareWithTheModel<8>({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "rnackbnr/pppppppp/8/8/8/8/PPPPPPPP/RNACKBNR w - - 0 1"});
  compareWithTheModel<10>({"rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1",
                           "rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11"});
}

}  // namespace
}  // namespace tessark
