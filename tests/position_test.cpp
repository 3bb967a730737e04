// FEN set-up on both widths: which texts are accepted, the fields derived from an
// accepted text, and that a refused text leaves the previous position untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/makemove.h"
#include "board/zobrist.h"
#include "search/engine.h"
#include "support/moves.h"
#include "support/tables.h"

namespace tessark {
namespace {

constexpr int PM_STANDARD = 2 * (2 * 325 + 2 * 325 + 2 * 500 + 975 + 10000);
constexpr int PM_CAPABLANCA = PM_STANDARD + 2 * (800 + 800);

struct FenCase {
  const char* fen;
  bool accepted;
  // Checked only for accepted texts.
  int pieceCount = 0;
  int whiteKing = 0, blackKing = 0;
  int material = 0, pieceMaterial = 0;
  int whiteRights = 0, blackRights = 0;
  int epSquare = 0;
  int halfmoveClock = 0;
  int sideToMove = 0;
};

template <int W>
void checkCases(const std::vector<FenCase>& cases) {
  auto engine = test::freshEngine<W>();
  Position<W>& pos = engine->position;
  for (const FenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "W=" << W << " \"" << c.fen << "\"");
    ASSERT_TRUE(setupFromFen(pos, W == 8 ? "4k3/8/8/8/8/8/8/4K3 w - - 0 1" : "5k4/10/10/10/10/10/10/5K4 w - - 0 1"));
    const bool ok = setupFromFen(pos, c.fen);
    EXPECT_EQ(ok, c.accepted);
    if (!ok || !c.accepted) continue;
    EXPECT_TRUE(positionIsConsistent(pos));
    EXPECT_EQ(pos.pieceCount, c.pieceCount);
    EXPECT_EQ(pos.kingSquare[WHITE], c.whiteKing);
    EXPECT_EQ(pos.kingSquare[BLACK], c.blackKing);
    EXPECT_EQ(pos.material, c.material);
    EXPECT_EQ(pos.pieceMaterial, c.pieceMaterial);
    EXPECT_EQ(pos.castlingRights[WHITE], c.whiteRights);
    EXPECT_EQ(pos.castlingRights[BLACK], c.blackRights);
    EXPECT_EQ(pos.epSquare, c.epSquare);
    EXPECT_EQ(pos.halfmoveClock, c.halfmoveClock);
    EXPECT_EQ(pos.sideToMove, c.sideToMove);
    EXPECT_EQ(pos.historyCount, 0);
    for (int i = 1; i < pos.pieceCount; ++i)
      EXPECT_LT(pos.pieceList[i - 1], pos.pieceList[i]) << "set-up lists pieces in square order";
  }
}

constexpr int K2 = 20000;  // two kings

TEST(FenSetup, NormalBoard) {
  checkCases<8>({
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true, 32, 60, 4, 0, PM_STANDARD, 3, 3},
      {"8/8/8/8/8/8/8/8 w", true, 0, 0, 0, 0, 0},
      {"8/8/8/8/8/8/8/8  \t w", true, 0, 0, 0, 0, 0},
      {"8/8/8/8/8/8/8/8w", true, 0, 0, 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 b", true, 2, 60, 4, 0, K2, 0, 0, 0, 0, 1},
      // Archbishop and chancellor letters on the 8-wide board too.
      {"ac2k3/8/8/8/8/8/8/AC2K3 w - - 0 1", true, 6, 60, 4, 0, K2 + 4 * 800},
      // Two kings of one colour are refused.
      {"k3k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", false},
      // A short rank leaves the rest of its row empty.
      {"k/8/8/8/8/8/8/7K w - - 0 1", true, 2, 63, 0, 0, K2},
      // Half-move clock, modulo 256; the move number is not read.
      {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", true, 2, 60, 4, 0, K2, 0, 0, 0, 44},
      {"4k3/8/8/8/8/8/8/4K3 w - - 17 xyz", true, 2, 60, 4, 0, K2, 0, 0, 0, 17},
      {"4k3/8/8/8/8/8/8/4K3 w - - x", true, 2, 60, 4, 0, K2},
      // Material: White minus Black with pawns; pieceMaterial without pawns.
      {"4k3/pppp4/8/8/8/8/8/Q3K3 w - - 0 1", true, 7, 60, 4, 975 - 4 * 75, K2 + 975},

      // Castling field.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqKQ - 0 1", true, 6, 60, 4, 0, K2 + 2000, 3, 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R w qK - 0 1", true, 6, 60, 4, 0, K2 + 2000, 1, 2},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQxq - 0 1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", true, 6, 60, 4, 0, K2 + 2000, 3, 3},
      // Rights the pieces cannot support are dropped: no rook in the corner, a rook of the
      // other colour there, or the king away from its start square.
      {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", true, 3, 60, 4, 500, K2 + 500, 2, 0},
      {"r3k2r/8/8/8/8/8/8/r3K2R w KQkq - 0 1", true, 6, 60, 4, -1000, K2 + 2000, 1, 3},
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", true, 6, 59, 4, 0, K2 + 2000, 0, 3},
      {"r4k1r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, 6, 60, 5, 0, K2 + 2000, 3, 0},

      // En-passant field: kept only when the pawn that just passed stands beyond it.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", true, 32, 60, 4, 0, PM_STANDARD, 3, 3, 44, 0, 1},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq E3 0 1", true, 32, 60, 4, 0, PM_STANDARD, 3, 3, 44, 0, 1},
      {"4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", true, 3, 60, 4, -75, K2, 0, 0, 19},
      {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", true, 2, 60, 4, 0, K2, 0, 0, 0, 0, 1},
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", true, 3, 60, 4, 75, K2, 0, 0, 0},         // own pawn
      {"4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1", true, 3, 60, 4, -75, K2, 0, 0, 0, 0, 1},  // mover's pawn
      {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 w - e0 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 w - i3 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 w - e", false},
      {"4k3/8/8/8/8/8/8/4K3 w - 33 0 1", false},

      // Placement and side letter.
      {"8/8/8/8/8/8/8 w - - 0 1", false},    // seven ranks
      {"8/8/8/8/8/8/8/7 w - - 0 1", false},  // the last rank is short
      {"8/8/8/8/8/8/8/8", false},
      {"8/8/8/8/8/8/8/8 ", false},
      {"8/8/8/8/8/8/8/8 x", false},
      {"8/8/8/8/8/8/8/8 W", false},
      {"4k3/8/8/8/8/8/8/4KX2 w - - 0 1", false},
      {"4k3/8/8/8 /8/8/8/4K3 w - - 0 1", false},
      // Ranks longer than the board, by letters or by digit runs.
      {"9/8/8/8/8/8/8/8 w - - 0 1", false},
      {"ppppppppp/8/8/8/8/8/8/8 w - - 0 1", false},
      {"4k4/8/8/8/8/8/8/4K3 w - - 0 1", false},
      {"7p1/8/8/8/8/8/8/4K3 w - - 0 1", false},
      {"8p/8/8/8/8/8/8/4K3 w - - 0 1", false},
      {"99999999999/8/8/8/8/8/8/8 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/99999999999999999999K w - - 0 1", false},
      {"", false},
  });
}

TEST(FenSetup, CapablancaBoard) {
  checkCases<10>({
      {"rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1", true, 40, 75, 5, 0, PM_CAPABLANCA, 3, 3},
      {"10/10/10/10/10/10/10/10 w", true, 0, 0, 0, 0, 0},
      {"r4k3r/10/10/10/10/10/10/R4K3R b KQkq - 7 20", true, 6, 75, 5, 0, K2 + 2000, 3, 3, 0, 7, 1},
      // The king must stand on the f-file here.
      {"r3k4r/10/10/10/10/10/10/R3K4R w KQkq - 0 1", true, 6, 74, 4, 0, K2 + 2000, 0, 0},
      {"r4k3r/10/10/10/10/10/10/R4K4 w KQkq - 0 1", true, 5, 75, 5, -500, K2 + 1500, 2, 3},
      // i-file en passant exists on this board only.
      {"5k4/10/10/10/8P1/10/10/5K4 b - i3 0 1", true, 3, 75, 5, 75, K2, 0, 0, 58, 0, 1},
      {"5k4/10/10/10/10/10/10/5K4 b - i3 0 1", true, 2, 75, 5, 0, K2, 0, 0, 0, 0, 1},
      {"5k4/10/10/8p1/10/10/10/5K4 w - i6 0 1", true, 3, 75, 5, -75, K2, 0, 0, 28},
      {"5k4/10/10/10/10/10/10/5K4 w - j6 0 1", true, 2, 75, 5, 0, K2},
      {"5k4/10/10/10/10/10/10/5K4 w - k6 0 1", false},
      {"10/10/10/10/10/10/10/9 w", false},
      {"11/10/10/10/10/10/10/10 w - - 0 1", false},
      {"5k5/10/10/10/10/10/10/5K4 w - - 0 1", false},
      {"pppppppppp1/10/10/10/10/10/10/5K4 w - - 0 1", false},
      {"8/10/10/10/10/10/10/5K4 w - - 0 1", true, 1, 75, 0, 10000, 10000},
  });
}

TEST(FenSetup, EnPassantKeyEntersTheHash) {
  auto engine = test::freshEngine<8>();
  Position<8>& pos = engine->position;
  ASSERT_TRUE(setupFromFen(pos, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
  const uint64_t without = pos.hash;
  ASSERT_TRUE(setupFromFen(pos, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  EXPECT_EQ(pos.hash, without ^ zobrist<8>.enPassantFile[4]);
  // A dropped en-passant square leaves no key behind.
  ASSERT_TRUE(setupFromFen(pos, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3 0 1"));
  EXPECT_EQ(pos.hash, without);
}

TEST(FenSetup, HashCoversSideRightsAndPieces) {
  auto engine = test::freshEngine<8>();
  Position<8>& pos = engine->position;
  const ZobristKeys<8>& z = zobrist<8>;
  ASSERT_TRUE(setupFromFen(pos, "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1"));
  const uint64_t expected = z.blackToMove ^ z.castling[WHITE][1] ^ z.castling[BLACK][2] ^ z.pieceSquare[0x84][0] ^
                            z.pieceSquare[0x88][4] ^ z.pieceSquare[0x84][7] ^ z.pieceSquare[4][56] ^
                            z.pieceSquare[8][60] ^ z.pieceSquare[4][63];
  EXPECT_EQ(pos.hash, expected);
}

// A refused text keeps the position exactly as it was, game history included.
template <int W>
void checkRefusalKeepsPosition(const char* start, const char* firstMove, const std::vector<const char*>& refused) {
  auto engine = test::freshEngine<W>();
  Position<W>& pos = engine->position;
  ASSERT_TRUE(setupFromFen(pos, start));
  UndoRecord undo;
  const Move move = test::legalMove(*engine, firstMove);
  ASSERT_NE(move, 0u);
  ASSERT_TRUE(makeMove(pos, move, undo));
  // Every byte, the cached check facts and the padding included: the copy is bytewise, and a
  // refusal writes nothing at all.
  auto before = std::make_unique<Position<W>>();
  std::memcpy(before.get(), &pos, sizeof(Position<W>));
  for (const char* text : refused) {
    EXPECT_FALSE(setupFromFen(pos, text)) << text;
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bytes are what must not change.
    EXPECT_EQ(std::memcmp(before.get(), &pos, sizeof(Position<W>)), 0) << text;
    EXPECT_TRUE(positionIsConsistent(pos)) << text;
  }
}

TEST(FenSetup, RefusedTextLeavesThePositionAsItWas) {
  checkRefusalKeepsPosition<8>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4",
                               {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQxq - 0 1",
                                "4k3/8/8/8/8/8/8/4K3 x", "4k3/8/8/8/8/8/8/4K3", "ppppppppp/8/8/8/8/8/8/8 w",
                                "PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPPP w"});
  checkRefusalKeepsPosition<10>("rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1", "i2i4",
                                {"5k4/10/10/10/10/10/10/5K4 w - k3 0 1", "11/10 w", "rnabqkbcnr/ppp"});
}

}  // namespace
}  // namespace tessark
