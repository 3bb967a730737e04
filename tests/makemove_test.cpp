// Make and unmake: random games that check every derived field after each step and the
// exact restoration on unmake, the individual rules of castling rights, en passant,
// promotion material and the clock, the history limit, and the draw rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/perft.h"
#include "board/zobrist.h"
#include "search/engine.h"
#include "search/root.h"
#include "support/moves.h"
#include "support/snapshot.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::engineAt;
using test::generatedList;
using test::legalMove;
using test::moveText;
using test::Snapshot;

// Plays a legal move given as text and checks the result is consistent.
template <int W>
UndoRecord play(Engine<W>& engine, const char* word) {
  UndoRecord undo{};
  EXPECT_TRUE(makeMove(engine.position, legalMove(engine, word), undo)) << word;
  EXPECT_TRUE(positionIsConsistent(engine.position)) << "after " << word;
  return undo;
}

// ---- random games

struct GameStats {
  int castles = 0, enPassants = 0, promotions = 0, captures = 0, refused = 0, nullMoves = 0, plies = 0,
      keysForetold = 0;
};

template <int W>
void randomGames(const char* fen, uint32_t seed, int games, int plies, GameStats& stats) {
  auto engine = engineAt<W>(fen);
  Position<W>& pos = engine->position;
  std::mt19937 rng(seed);
  for (int game = 0; game < games; ++game) {
    ASSERT_TRUE(setupFromFen(pos, fen));
    struct Step {
      Move move;
      UndoRecord undo;
      Snapshot<W> before;
    };
    std::vector<Step> line;
    for (int ply = 0; ply < plies; ++ply) {
      std::vector<Move> moves = generatedList(*engine);
      const int count = int(moves.size());
      const bool inCheck = isAttacked(pos.kingSquare[pos.sideToMove], pos, pos.sideToMove);
      // Try moves in random order until one stands; every refusal must change nothing.
      std::shuffle(moves.begin(), moves.end(), rng);
      Move chosen = 0;
      UndoRecord undo{};
      const Snapshot<W> before(pos);
      if (!inCheck && rng() % 16 == 0) {
        ASSERT_TRUE(makeMove(pos, 0, undo));
        ++stats.nullMoves;
        chosen = 0;
      } else {
        // Special moves first now and then, so every game meets them when they arise.
        if (rng() % 2 == 0)
          std::stable_partition(moves.begin(), moves.end(), [](Move m) {
            return Board<W>::promotion(m) != 0 || (Board<W>::flags(m) & (FLAG_CASTLE | FLAG_EN_PASSANT));
          });
        // The key foretold before the move is its key after it, unless the move promotes or
        // changes a castling right or the en-passant square.
        const auto rightsAndEnPassant = [&] {
          return std::array<int, 3>{pos.castlingRights[0], pos.castlingRights[1], pos.epSquare};
        };
        const std::array<int, 3> rightsBefore = rightsAndEnPassant();
        int i = 0;
        for (; i < count; ++i) {
          const uint64_t foretold = keyAfter(pos, moves[size_t(i)]);
          if (makeMove(pos, moves[size_t(i)], undo)) {
            if (Board<W>::promotion(moves[size_t(i)]) == 0 && rightsAndEnPassant() == rightsBefore &&
                pos.epSquare == 0) {
              ASSERT_EQ(pos.hash, foretold) << moveText<W>(moves[size_t(i)]);
              ++stats.keysForetold;
            }
            break;
          }
          ++stats.refused;
          ASSERT_TRUE(before.matches(pos)) << "refused " << moveText<W>(moves[size_t(i)]);
        }
        if (i == count) break;  // mate or stalemate: start the next game
        chosen = moves[size_t(i)];
        const uint32_t flags = Board<W>::flags(chosen);
        stats.castles += (flags & FLAG_CASTLE) != 0;
        stats.enPassants += (flags & FLAG_EN_PASSANT) != 0;
        stats.promotions += Board<W>::promotion(chosen) != 0;
        stats.captures += (flags & FLAG_CAPTURE) != 0;
      }
      ASSERT_TRUE(positionIsConsistent(pos)) << "after " << moveText<W>(chosen) << " at ply " << ply;
      line.push_back({chosen, undo, before});
      ++stats.plies;

      // Now and then take the move straight back and play it again.
      if (rng() % 4 == 0) {
        unmakeMove(pos, undo);
        ASSERT_TRUE(positionIsConsistent(pos));
        ASSERT_TRUE(before.matches(pos)) << "unmake of " << moveText<W>(chosen);
        ASSERT_TRUE(makeMove(pos, chosen, line.back().undo));
      }
    }
    // Take the whole game back, checking each position on the way.
    while (!line.empty()) {
      unmakeMove(pos, line.back().undo);
      ASSERT_TRUE(positionIsConsistent(pos));
      ASSERT_TRUE(line.back().before.matches(pos)) << "unmake of " << moveText<W>(line.back().move);
      line.pop_back();
    }
  }
}

TEST(MakeUnmake, RandomGamesKeepEverythingConsistent) {
  GameStats stats;
  randomGames<8>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 6, 300, stats);
  randomGames<8>("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 6, 300, stats);
  randomGames<8>("r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1", 3, 8, 200, stats);
  randomGames<10>("rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1", 4, 6, 300, stats);
  randomGames<10>("r4k3r/1P6P1/10/2pP6/10/10/1p6p1/R4K3R w KQkq c6 0 1", 5, 8, 200, stats);
  // The games must have exercised the special moves.
  EXPECT_GT(stats.castles, 0);
  EXPECT_GT(stats.enPassants, 0);
  EXPECT_GT(stats.promotions, 0);
  EXPECT_GT(stats.captures, 0);
  EXPECT_GT(stats.refused, 0);
  EXPECT_GT(stats.nullMoves, 0);
  EXPECT_GT(stats.plies, 2000);
  EXPECT_GT(stats.keysForetold, stats.plies / 2);
  std::printf(
      "plies %d, castles %d, en passant %d, promotions %d, captures %d, refused %d, null %d, keys foretold %d\n",
      stats.plies, stats.castles, stats.enPassants, stats.promotions, stats.captures, stats.refused, stats.nullMoves,
      stats.keysForetold);
}

// ---- individual rules

// The good-capture flag and the ordering score that move ordering adds to a word change
// nothing about the move: quiet moves, double pushes, captures, promotions and castling.
template <int W>
void expectOrderingBitsIgnored(const char* fen, const std::vector<const char*>& words) {
  using B = Board<W>;
  for (const char* word : words) {
    auto plain = engineAt<W>(fen);
    auto marked = engineAt<W>(fen);
    const Move m = legalMove(*plain, word);
    UndoRecord a{}, b{};
    ASSERT_TRUE(makeMove(plain->position, m, a)) << word;
    ASSERT_TRUE(
        makeMove(marked->position, m | FLAG_GOOD_CAPTURE << B::flagShift | Move(B::maxScore) << B::scoreShift, b))
        << word;
    EXPECT_TRUE(Snapshot<W>(plain->position).matches(marked->position)) << word;
    EXPECT_TRUE(positionIsConsistent(marked->position)) << word;
    unmakeMove(marked->position, b);
    EXPECT_TRUE(Snapshot<W>(engineAt<W>(fen)->position).matches(marked->position)) << word;
  }
}

TEST(MakeUnmake, OrderingBitsChangeNothing) {
  expectOrderingBitsIgnored<8>("r3k2r/1P6/8/5n2/8/8/P7/R3K1NR w KQkq - 3 20",
                               {"g1f3", "a2a4", "b7b8q", "b7a8n", "e1c1", "h1h8"});
  expectOrderingBitsIgnored<10>("r4k3r/1P8/10/10/10/10/P9/R4K2NR w KQkq - 3 20",
                                {"i1h3", "a2a4", "j1j8", "b7b8c", "b7a8a", "f1c1"});
}

TEST(MakeUnmake, RefusedMoveChangesNothing) {
  auto engine = engineAt<8>("4r1k1/8/8/8/8/8/4R3/4K3 w - - 7 30");
  Position<8>& pos = engine->position;
  play(*engine, "e2e3");
  play(*engine, "g8h8");
  const Snapshot<8> before(pos);
  UndoRecord undo{};
  // The pinned rook leaving the file.
  EXPECT_FALSE(makeMove(pos, Board<8>::compose(44, 43), undo));
  EXPECT_TRUE(before.matches(pos));
  // The king stepping onto the file of the rook beside it.
  ASSERT_TRUE(setupFromFen(pos, "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1"));
  const Snapshot<8> kingBefore(pos);
  EXPECT_FALSE(makeMove(pos, Board<8>::compose(60, 59), undo));  // e1d1 along the d-file
  EXPECT_TRUE(kingBefore.matches(pos));
}

TEST(MakeUnmake, NullMove) {
  auto engine = engineAt<8>("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 5 1");
  Position<8>& pos = engine->position;
  const Snapshot<8> before(pos);
  UndoRecord undo{};
  ASSERT_TRUE(makeMove(pos, 0, undo));
  EXPECT_EQ(undo.changeCount, 0);
  EXPECT_EQ(pos.hash, before.hash ^ zobrist<8>.blackToMove ^ zobrist<8>.enPassantFile[4]);
  EXPECT_EQ(pos.sideToMove, WHITE);
  EXPECT_EQ(pos.epSquare, 0);
  EXPECT_EQ(pos.halfmoveClock, 6);
  EXPECT_EQ(pos.historyCount, 0);
  EXPECT_TRUE(positionIsConsistent(pos));
  Snapshot<8> expected = before;
  expected.hash = pos.hash, expected.sideToMove = WHITE, expected.epSquare = 0, expected.halfmoveClock = 6;
  EXPECT_TRUE(expected.matches(pos));
  unmakeMove(pos, undo);
  EXPECT_TRUE(before.matches(pos));

  // Two null moves in a row and a null move at the clock's limit.
  ASSERT_TRUE(setupFromFen(pos, "4k3/8/8/8/8/8/8/4K3 w - - 255 1"));
  UndoRecord second{};
  ASSERT_TRUE(makeMove(pos, 0, undo));
  ASSERT_TRUE(makeMove(pos, 0, second));
  EXPECT_EQ(pos.halfmoveClock, 255);
  EXPECT_EQ(pos.sideToMove, WHITE);
  EXPECT_TRUE(positionIsConsistent(pos));
}

TEST(MakeUnmake, DoublePushAlwaysSetsTheEnPassantSquare) {
  for (const char* fen : {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "4k3/p7/8/8/8/8/8/4K3 b - - 0 1"}) {
    auto engine = engineAt<8>(fen);
    Position<8>& pos = engine->position;
    const bool white = pos.sideToMove == WHITE;
    const uint64_t hash = pos.hash;
    play(*engine, white ? "a2a4" : "a7a5");
    EXPECT_EQ(pos.epSquare, white ? 40 : 16) << fen;  // a3 / a6
    EXPECT_EQ(pos.hash, hash ^ zobrist<8>.blackToMove ^ zobrist<8>.pieceSquare[white ? 1 : 0x81][white ? 48 : 8] ^
                            zobrist<8>.pieceSquare[white ? 1 : 0x81][white ? 32 : 24] ^ zobrist<8>.enPassantFile[0]);
    play(*engine, white ? "e8d8" : "e1d1");
    EXPECT_EQ(pos.epSquare, 0);
  }
  auto wide = engineAt<10>("5k4/10/10/10/10/10/9P/5K4 w - - 0 1");
  play(*wide, "j2j4");
  EXPECT_EQ(wide->position.epSquare, 59);  // j3
}

TEST(MakeUnmake, CastlingMovesKingAndRook) {
  struct Case {
    const char* fen;
    const char* move;
    int kingTo, rookFrom, rookTo;
    int w;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 9 1", "e1g1", 62, 63, 61, 8},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 9 1", "e1c1", 58, 56, 59, 8},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 9 1", "e8g8", 6, 7, 5, 8},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 9 1", "e8c8", 2, 0, 3, 8},
      {"r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 9 1", "f1i1", 78, 79, 77, 10},
      {"r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 9 1", "f1c1", 72, 70, 73, 10},
      {"r4k3r/10/10/10/10/10/10/R4K3R b KQkq - 9 1", "f8i8", 8, 9, 7, 10},
      {"r4k3r/10/10/10/10/10/10/R4K3R b KQkq - 9 1", "f8c8", 2, 0, 3, 10},
  };
  const auto check = [](auto& engine, const Case& c) {
    auto& pos = engine->position;
    const int side = pos.sideToMove;
    const int kingFrom = pos.kingSquare[side];
    const UndoRecord undo = play(*engine, c.move);
    EXPECT_EQ(undo.changeCount, 4);
    EXPECT_EQ(kindOf(pos.board[c.kingTo]), KING);
    EXPECT_EQ(kindOf(pos.board[c.rookTo]), ROOK);
    EXPECT_EQ(pos.board[kingFrom], 0);
    EXPECT_EQ(pos.board[c.rookFrom], 0);
    EXPECT_EQ(pos.kingSquare[side], c.kingTo);
    EXPECT_EQ(pos.castlingRights[side], 0);
    EXPECT_EQ(pos.castlingRights[1 - side], 3);
    EXPECT_EQ(pos.halfmoveClock, 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    if (c.w == 8) {
      auto engine = engineAt<8>(c.fen);
      check(engine, c);
    } else {
      auto engine = engineAt<10>(c.fen);
      check(engine, c);
    }
  }
}

TEST(MakeUnmake, CastlingRightsFollowKingsAndRooks) {
  auto engine = engineAt<8>("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  Position<8>& pos = engine->position;
  // A rook leaving a1 costs the queen-side right only; moving on costs nothing more.
  play(*engine, "a1a2");
  EXPECT_EQ(pos.castlingRights[WHITE], 1);
  play(*engine, "h8h7");
  EXPECT_EQ(pos.castlingRights[BLACK], 2);
  const uint64_t hash = pos.hash;
  play(*engine, "a2a3");
  EXPECT_EQ(pos.castlingRights[WHITE], 1);
  EXPECT_EQ(pos.hash,
            hash ^ zobrist<8>.blackToMove ^ zobrist<8>.pieceSquare[ROOK][48] ^ zobrist<8>.pieceSquare[ROOK][40]);
  // A king move costs both rights for good, even when it comes back.
  play(*engine, "e8d8");
  EXPECT_EQ(pos.castlingRights[BLACK], 0);
  play(*engine, "e1f1");
  play(*engine, "d8e8");
  play(*engine, "f1e1");
  EXPECT_EQ(pos.castlingRights[WHITE], 0);
  EXPECT_EQ(pos.castlingRights[BLACK], 0);

  // Capturing on a corner removes the right of that corner.
  auto capture = engineAt<8>("r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1");
  play(*capture, "b2h8");
  EXPECT_EQ(capture->position.castlingRights[BLACK], 2);
  EXPECT_EQ(capture->position.castlingRights[WHITE], 3);
  auto wide = engineAt<10>("r4k3r/10/10/10/10/10/10/R4K3R b KQkq - 0 1");
  play(*wide, "a8a1");
  EXPECT_EQ(wide->position.castlingRights[WHITE], 1);
  EXPECT_EQ(wide->position.castlingRights[BLACK], 1);
}

TEST(MakeUnmake, CapturePromotionMaterial) {
  struct Case {
    const char* fen;
    const char* move;
    int materialChange, pieceMaterialChange;
  };
  const Case normal[] = {
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 325 + 975 - 75, -325 + 975},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", 500 + 325 - 75, -500 + 325},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", 500 - 75, 500},
      {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "a2b1b", -(500 + 325 - 75), -500 + 325},
  };
  for (const Case& c : normal) {
    auto engine = engineAt<8>(c.fen);
    const Position<8>& pos = engine->position;
    const int material = pos.material, pieceMaterial = pos.pieceMaterial;
    play(*engine, c.move);
    EXPECT_EQ(pos.material - material, c.materialChange) << c.move;
    EXPECT_EQ(pos.pieceMaterial - pieceMaterial, c.pieceMaterialChange) << c.move;
  }
  auto wide = engineAt<10>("1q3k4/P9/10/10/10/10/10/5K4 w - - 0 1");
  play(*wide, "a7b8c");
  EXPECT_EQ(wide->position.material, 800);
  EXPECT_EQ(wide->position.pieceMaterial, 20800);
  EXPECT_EQ(wide->position.board[1], CHANCELLOR);
}

TEST(MakeUnmake, EnPassantRemovesThePassedPawn) {
  auto engine = engineAt<8>("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 3 1");
  Position<8>& pos = engine->position;
  const Snapshot<8> before(pos);
  const UndoRecord undo = play(*engine, "d5e6");
  EXPECT_EQ(undo.changeCount, 3);
  EXPECT_EQ(pos.board[28], 0);     // e5
  EXPECT_EQ(pos.board[20], PAWN);  // e6
  EXPECT_EQ(pos.material - before.material, 75);
  EXPECT_EQ(pos.pieceCount, before.pieceCount - 1);
  EXPECT_EQ(pos.halfmoveClock, 0);
  unmakeMove(pos, undo);
  EXPECT_TRUE(positionIsConsistent(pos));
  EXPECT_TRUE(before.matches(pos));

  auto black = engineAt<10>("5k4/10/10/10/7pP1/10/10/5K4 b - i3 0 1");
  const UndoRecord blackUndo = play(*black, "h4i3");
  EXPECT_EQ(blackUndo.changeCount, 3);
  EXPECT_EQ(black->position.board[48], 0);  // i4
  EXPECT_EQ(black->position.material, -75);
}

TEST(MakeUnmake, HalfmoveClockSaturates) {
  auto engine = engineAt<8>("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
  Position<8>& pos = engine->position;
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int ply = 0; ply < 300; ++ply) {
    play(*engine, shuffle[ply % 4]);
    ASSERT_EQ(pos.halfmoveClock, std::min(ply + 1, 255)) << "ply " << ply;
  }
}

TEST(MakeUnmake, HistoryNeverOverflows) {
  auto engine = engineAt<8>("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
  Position<8>& pos = engine->position;
  const Snapshot<8> start(pos);
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  constexpr int PLIES = HISTORY_CAPACITY + 500;
  std::vector<UndoRecord> undos;
  undos.reserve(PLIES);
  // The knights shuttle back and forth as in a long game played move by move.
  for (int ply = 0; ply < PLIES; ++ply) {
    const Move move = legalMove(*engine, shuffle[ply % 4]);
    undos.push_back({});
    ASSERT_TRUE(makeMove(pos, move, undos.back()));
    ASSERT_LE(pos.historyCount, HISTORY_CAPACITY);
    if (ply % 1000 == 0 || ply > HISTORY_CAPACITY - 3) {
      ASSERT_TRUE(positionIsConsistent(pos)) << ply;
    }
  }
  EXPECT_EQ(pos.historyCount, HISTORY_CAPACITY);
  EXPECT_TRUE(isDraw(pos));
  while (!undos.empty()) {
    unmakeMove(pos, undos.back());
    undos.pop_back();
  }
  EXPECT_TRUE(positionIsConsistent(pos));
  EXPECT_TRUE(start.matches(pos));
}

TEST(DrawRules, ClockBareKingsAndRepetition) {
  auto engine = engineAt<8>("4k3/4p3/8/8/8/8/4P3/4K3 w - - 101 1");
  Position<8>& pos = engine->position;
  EXPECT_TRUE(isDraw(pos));
  ASSERT_TRUE(setupFromFen(pos, "4k3/4p3/8/8/8/8/4P3/4K3 w - - 100 1"));
  EXPECT_FALSE(isDraw(pos));
  ASSERT_TRUE(setupFromFen(pos, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
  EXPECT_TRUE(isDraw(pos));
  ASSERT_TRUE(setupFromFen(pos, "4k3/8/8/8/8/8/8/3NK3 w - - 0 1"));
  EXPECT_FALSE(isDraw(pos));  // a lone minor piece is no draw here

  // Each side moves a knight away and back: the position four plies back returns.
  ASSERT_TRUE(setupFromFen(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  play(*engine, "g1f3");
  play(*engine, "g8f6");
  EXPECT_FALSE(isDraw(pos));
  play(*engine, "f3g1");
  EXPECT_FALSE(isDraw(pos));
  play(*engine, "f6g8");
  EXPECT_TRUE(isDraw(pos));
  // A later repetition, and a fresh position after it.
  play(*engine, "b1c3");
  play(*engine, "b8c6");
  play(*engine, "g1f3");
  play(*engine, "g8f6");
  play(*engine, "f3g1");
  play(*engine, "f6g8");
  EXPECT_TRUE(isDraw(pos));
  // After a double push the position carries its en-passant square, so the same board
  // once the square is gone is a different position.
  play(*engine, "e2e4");
  play(*engine, "e7e5");
  play(*engine, "g1f3");
  play(*engine, "g8f6");
  play(*engine, "f3g1");
  play(*engine, "f6g8");
  EXPECT_FALSE(isDraw(pos));
  play(*engine, "g1f3");
  play(*engine, "g8f6");
  play(*engine, "f3g1");
  play(*engine, "f6g8");
  EXPECT_TRUE(isDraw(pos));

  // Only every second entry is compared: the entries one and three plies back are
  // positions with the other side to move.
  ASSERT_TRUE(setupFromFen(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  play(*engine, "g1f3");
  play(*engine, "g8f6");
  play(*engine, "f3g1");
  ASSERT_EQ(pos.historyCount, 3);
  pos.history[2] = pos.hash;
  pos.history[0] = pos.hash;
  EXPECT_FALSE(isDraw(pos));
  pos.history[1] = pos.hash;
  EXPECT_TRUE(isDraw(pos));

  // The same board with the other side to move does not count: here the start board
  // with White to move follows only the start board with Black to move.
  ASSERT_TRUE(setupFromFen(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  UndoRecord undo{};
  ASSERT_TRUE(makeMove(pos, 0, undo));
  play(*engine, "g8f6");
  ASSERT_TRUE(makeMove(pos, 0, undo));
  play(*engine, "f6g8");
  EXPECT_EQ(pos.sideToMove, WHITE);
  EXPECT_EQ(pos.historyCount, 2);
  EXPECT_FALSE(isDraw(pos));
}

}  // namespace
}  // namespace tessark

namespace tessark {
namespace {

// From a set-up where the side not to move stands in check, the search takes the king and
// plays on without it: the taken side's king square goes stale, and that side must not
// castle from it (its rights are still set). Everything stays consistent.
TEST(KingCapture, SearchesFromPositionsWithAKingEnPriseStayConsistent) {
  test::ensureTables();
  for (const char* fen : {"r3k2r/p1ppqPb1/b2nnpp1/3PN3/1p2P3/2N2Q1P/PpBPPPP1/R3K2R w KQkq - 0 1",
                          "r3k2r/8/8/8/8/8/4Q3/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/4q3/R3K2R b KQkq - 0 1"}) {
    auto engine = test::engineAt<8>(fen);
    test::thinkOutput(*engine, 4);
    EXPECT_TRUE(positionIsConsistent(engine->position)) << fen;
    perft(3, engine->position);
    EXPECT_TRUE(positionIsConsistent(engine->position)) << fen;
  }
}

}  // namespace
}  // namespace tessark
