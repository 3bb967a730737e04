// Move generation: the exact order of the generated list (the search's ordering starts
// from it), pawn and castling rules, the buffer limit, and the legal move list on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/leafcount.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetables.h"
#include "search/engine.h"
#include "support/moves.h"
#include "support/tables.h"

namespace tessark {
namespace {

using test::engineAt;
using test::generatedList;
using test::legalList;
using test::moveText;
using test::moveTexts;
using test::squareAt;

// The generated moves as space-separated text, optionally only those from one square.
template <int W>
std::string listText(Engine<W>& engine, int from = -1) {
  std::string out;
  for (Move m : generatedList(engine)) {
    if (from >= 0 && Board<W>::from(m) != from) continue;
    if (!out.empty()) out += ' ';
    out += moveText<W>(m);
  }
  return out;
}

TEST(MoveGeneration, StartPositionOrder) {
  auto engine = engineAt<8>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(listText(*engine),
            "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
            "b1a3 b1c3 g1f3 g1h3");
  for (Move m : generatedList(*engine)) EXPECT_EQ(Board<8>::flags(m), 0u) << moveText<8>(m);

  auto black = engineAt<8>("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(listText(*black),
            "b8a6 b8c6 g8f6 g8h6 a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 "
            "g7g6 g7g5 h7h6 h7h5");
}

TEST(MoveGeneration, PromotionsInKindOrder) {
  auto wide = engineAt<10>("3n1n1k2/4P5/10/10/10/10/10/K9 w - - 0 1");
  EXPECT_EQ(listText(*wide, squareAt<10>("e7")),
            "e7d8q e7d8c e7d8a e7d8r e7d8n e7d8b e7f8q e7f8c e7f8a e7f8r e7f8n e7f8b "
            "e7e8q e7e8c e7e8a e7e8r e7e8n e7e8b");
  for (Move m : generatedList(*wide)) {
    if (Board<10>::from(m) != squareAt<10>("e7")) continue;
    EXPECT_EQ(Board<10>::flags(m), Board<10>::to(m) == squareAt<10>("e8") ? 0u : FLAG_CAPTURE);
  }

  auto normal = engineAt<8>("3n1n1k/4P3/8/8/8/8/8/K7 w - - 0 1");
  EXPECT_EQ(listText(*normal, squareAt<8>("e7")),
            "e7d8q e7d8r e7d8n e7d8b e7f8q e7f8r e7f8n e7f8b e7e8q e7e8r e7e8n e7e8b");

  // Black promotes towards the first rank; an own piece on a diagonal is not captured.
  auto black = engineAt<8>("4k3/8/8/8/8/8/1p6/RN2K3 b - - 0 1");
  EXPECT_EQ(listText(*black, squareAt<8>("b2")), "b2a1q b2a1r b2a1n b2a1b");
}

TEST(MoveGeneration, EnPassantCaptures) {
  auto white = engineAt<8>("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1");
  std::vector<std::string> ep;
  for (Move m : generatedList(*white))
    if (Board<8>::flags(m) & FLAG_EN_PASSANT) {
      ep.push_back(moveText<8>(m));
      EXPECT_EQ(Board<8>::flags(m), 11u);
    }
  EXPECT_EQ(ep, (std::vector<std::string>{"d5e6", "f5e6"}));
  EXPECT_EQ(listText(*white, squareAt<8>("d5")), "d5e6 d5d6");

  auto black = engineAt<10>("5k4/10/10/10/7pPp/10/10/5K4 b - i3 0 1");
  EXPECT_EQ(listText(*black, squareAt<10>("h4")), "h4i3 h4h3");
  EXPECT_EQ(listText(*black, squareAt<10>("j4")), "j4i3 j4j3");

  auto none = engineAt<8>("4k3/8/8/3PpP2/8/8/8/4K3 w - - 0 1");
  for (Move m : generatedList(*none)) EXPECT_EQ(Board<8>::flags(m) & FLAG_EN_PASSANT, 0u) << moveText<8>(m);

  // A set-up may name a target square that holds a piece: taking it is an ordinary
  // capture, and an own piece there is not taken at all.
  struct Case {
    const char* fen;
    const char* fromD5;
  };
  for (const Case& c : {Case{"4k3/8/4n3/3PpP2/8/8/8/4K3 w - e6 0 1", "d5e6 d5d6"},
                        Case{"4k3/8/4N3/3PpP2/8/8/8/4K3 w - e6 0 1", "d5d6"}}) {
    auto occupied = engineAt<8>(c.fen);
    EXPECT_EQ(listText(*occupied, squareAt<8>("d5")), c.fromD5) << c.fen;
    for (Move m : generatedList(*occupied)) {
      if (Board<8>::to(m) != squareAt<8>("e6")) continue;
      EXPECT_EQ(Board<8>::flags(m), FLAG_CAPTURE) << moveText<8>(m);
    }
  }
}

TEST(MoveGeneration, BlockedPawns) {
  // Blocked on the square ahead: neither push nor double push, captures still.
  auto engine = engineAt<8>("4k3/8/8/8/8/3bn3/4P3/4K3 w - - 0 1");
  EXPECT_EQ(listText(*engine, squareAt<8>("e2")), "e2d3");
  // Blocked two ahead: the single push only.
  auto two = engineAt<8>("4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(listText(*two, squareAt<8>("e2")), "e2e3");
  auto black = engineAt<10>("5k4/5p4/5P4/10/10/10/10/5K4 b - - 0 1");
  EXPECT_EQ(listText(*black, squareAt<10>("f7")), "");
}

TEST(MoveGeneration, PawnOnItsOwnLastRowHasNoMoves) {
  auto white = engineAt<8>("P3k2P/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(listText(*white, 0), "");
  EXPECT_EQ(listText(*white, 7), "");
  auto black = engineAt<10>("5k4/10/10/10/10/10/10/p4K3p b - - 0 1");
  EXPECT_EQ(listText(*black, 70), "");
  EXPECT_EQ(listText(*black, 79), "");
}

struct CastlingCase {
  const char* fen;
  const char* castles;  // the castling moves, in generated order
};

template <int W>
void checkCastling(const std::vector<CastlingCase>& cases) {
  for (const CastlingCase& c : cases) {
    SCOPED_TRACE(c.fen);
    auto engine = engineAt<W>(c.fen);
    const std::vector<Move> moves = generatedList(*engine);
    std::string castles;
    bool castlingSeen = false;
    for (Move m : moves) {
      const bool castle = Board<W>::flags(m) & FLAG_CASTLE;
      EXPECT_TRUE(castle || !castlingSeen) << "castling comes after every other move";
      castlingSeen |= castle;
      if (!castle) continue;
      if (!castles.empty()) castles += ' ';
      castles += moveText<W>(m);
      EXPECT_EQ(Board<W>::flags(m), FLAG_CASTLE);
    }
    EXPECT_EQ(castles, c.castles);
  }
}

TEST(MoveGeneration, CastlingConditionsOnTheNormalBoard) {
  checkCastling<8>({
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8 e8c8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1c1"},
      {"r3k2r/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", ""},           // in check
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1g1"},        // b1 occupied
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQ - 0 1", "e1c1"},        // g1 occupied
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1c1"},       // f1 crossed under attack
      {"r3k2r/8/8/8/8/6r1/8/R3K2R w KQ - 0 1", "e1c1"},       // g1 attacked
      {"r3k2r/8/8/8/8/3r4/8/R3K2R w KQ - 0 1", "e1g1"},       // d1 attacked
      {"r3k2r/8/8/8/8/2r5/8/R3K2R w KQ - 0 1", "e1g1"},       // c1 attacked
      {"r3k2r/8/8/8/8/1r6/8/R3K2R w KQ - 0 1", "e1g1 e1c1"},  // b1 attacked: no matter
      {"r3k2r/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "e1c1"},       // pawn attacks f1 and h1
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8 e8c8"},
      {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8c8"},  // the rook on g1 sees g8
  });
}

TEST(MoveGeneration, CastlingConditionsOnTheCapablancaBoard) {
  checkCastling<10>({
      {"r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 0 1", "f1i1 f1c1"},
      {"r4k3r/10/10/10/10/10/10/R4K3R b KQkq - 0 1", "f8i8 f8c8"},
      {"r4k3r/10/10/10/10/10/10/R4K1N1R w KQ - 0 1", "f1c1"},      // h1 occupied
      {"r4k3r/10/10/10/10/10/10/RN3K3R w KQ - 0 1", "f1i1"},       // b1 occupied
      {"r4k3r/10/10/10/10/4r5/10/R4K3R w KQ - 0 1", "f1i1"},       // e1 attacked
      {"r4k3r/10/10/10/10/7r2/10/R4K3R w KQ - 0 1", "f1c1"},       // h1 attacked
      {"r4k3r/10/10/10/10/1r8/10/R4K3R w KQ - 0 1", "f1i1 f1c1"},  // b1 attacked: no matter
      {"r4k3r/10/10/10/10/4n5/10/R4K3R w KQ - 0 1", ""},           // knight gives check
      {"r4k3r/10/10/10/10/10/n9/R4K3R w KQ - 0 1", "f1i1"},        // knight on a2 hits c1
  });
}

// Independent count of the moves of pieces other than pawns, by walking the tables.
template <int W>
std::vector<Move> referencePieceMoves(const Engine<W>& engine) {
  const Position<W>& pos = engine.position;
  std::vector<Move> out;
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int p = pos.pieceList[i];
    if (colourOf(pos.board[p]) != pos.sideToMove) continue;
    const auto& row = moveTables<W>[kindOf(pos.board[p])].entry[p];
    for (int t = row[p].next; t >= 0;) {
      if (pos.board[t] == 0) {
        out.push_back(Board<W>::compose(p, t));
        t = row[t].next;
      } else {
        if (colourOf(pos.board[t]) != pos.sideToMove) out.push_back(Board<W>::compose(p, t, 0, FLAG_CAPTURE));
        t = row[t].skip;
      }
    }
  }
  return out;
}

// The most crowded boards found by a search over placements of queens, chancellors,
// archbishops and promoting pawns on the 10-wide board stay near 400 pseudo-legal moves,
// so the 512-move buffer is never the limit in practice. These two are checked in full:
// the exact list against the walk above, and no write past the buffer's room.
TEST(MoveGeneration, CrowdedBoards) {
  auto pieces = engineAt<10>("kQCAAQAACA/Q8C/C3C1C2Q/A2C1C1C1A/A1C1C1C2A/Q2C1C3C/C7CA/ACQAQAACAK w - - 0 1");
  const std::vector<Move> reference = referencePieceMoves(*pieces);
  EXPECT_EQ(reference.size(), 388u);
  EXPECT_EQ(generatedList(*pieces), reference);

  auto withPawns = engineAt<10>("1n1n1n1n1k/P1P1P1P1PA/ACACACAC1A/A1C1A1C2Q/Q8C/C3C3C1/Q8C/AQCQAQCQAK w - - 0 1");
  constexpr Move GUARD = 0xA5A5A5A5u;
  std::vector<Move> buffer(MOVE_LIST_CAPACITY + 64, GUARD);
  const int count = generateMoves(withPawns->position, buffer.data());
  EXPECT_EQ(count, 406);  // 405 for the pieces and pawns, one king step
  for (size_t i = size_t(MOVE_LIST_CAPACITY); i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], GUARD) << "written past the room of MOVE_LIST_CAPACITY moves at " << i;
  int promotions = 0;
  for (int i = 0; i < count; ++i) promotions += Board<10>::promotion(buffer[size_t(i)]) != 0;
  EXPECT_EQ(promotions, 84);
  EXPECT_EQ(legalList(*withPawns).size(), 406u);

  // So many pieces that the full list might not fit: tactical generation takes the moves
  // that are not quiet from the full list.
  for (auto* engine : {pieces.get(), withPawns.get()}) {
    std::vector<Move> expected;
    for (const Move m : generatedList(*engine))
      if (!Board<10>::isQuiet(m)) expected.push_back(m);
    Move tactical[MOVE_LIST_CAPACITY];
    const int n = generateTacticalMoves(engine->position, tactical);
    EXPECT_EQ(std::vector<Move>(tactical, tactical + n), expected);
    // Tactical generation kind by kind hands such boards on to the list above; the full
    // one still finds room for all their moves, in its own order, and writes nothing past
    // the room.
    EXPECT_EQ(generateTacticalMovesByKind(engine->position, tactical), n);
    EXPECT_EQ(std::vector<Move>(tactical, tactical + n), expected);
    std::vector<Move> byKind(MOVE_LIST_CAPACITY + 64, GUARD);
    const int all = generateMovesByKind(engine->position, byKind.data());
    for (size_t i = size_t(MOVE_LIST_CAPACITY); i < byKind.size(); ++i)
      ASSERT_EQ(byKind[i], GUARD) << "written past the room of MOVE_LIST_CAPACITY moves at " << i;
    byKind.resize(size_t(all));
    std::vector<Move> full = generatedList(*engine);
    std::sort(byKind.begin(), byKind.end());
    std::sort(full.begin(), full.end());
    EXPECT_EQ(byKind, full);
  }
}

// A full board of chancellors, the colours laid out as a chessboard's squares: every
// chancellor reaches enemy pieces only, four by its lines and eight by its leaps, so every
// move is a capture. Generation kind by kind lists the same captures as the piece-order
// generation, in both modes, and writes nothing past the room.
TEST(MoveGeneration, BoardFullOfCaptures) {
  auto engine =
      engineAt<10>("KcCcCcCcCc/cCcCcCcCcC/CcCcCcCcCc/cCcCcCcCcC/CcCcCcCcCc/cCcCcCcCcC/CcCcCcCcCc/cCcCcCcCck w - - 0 1");
  const std::vector<Move> full = generatedList(*engine);
  std::vector<Move> expected;
  for (const Move m : full)
    if (!Board<10>::isQuiet(m)) expected.push_back(m);
  EXPECT_EQ(expected.size(), full.size());  // nothing but captures
  EXPECT_EQ(expected.size(), 356u);
  std::sort(expected.begin(), expected.end());
  constexpr Move GUARD = 0xA5A5A5A5u;
  for (const bool tacticalOnly : {false, true}) {
    std::vector<Move> buffer(MOVE_LIST_CAPACITY + 64, GUARD);
    const int n = tacticalOnly ? generateTacticalMovesByKind(engine->position, buffer.data())
                               : generateMovesByKind(engine->position, buffer.data());
    for (size_t i = size_t(MOVE_LIST_CAPACITY); i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], GUARD) << "written past the room at " << i;
    buffer.resize(size_t(n));
    std::sort(buffer.begin(), buffer.end());
    EXPECT_EQ(buffer, expected) << (tacticalOnly ? "tactical" : "all");
  }
}

TEST(LegalMoves, MateStalemateAndStart) {
  auto mate = engineAt<8>("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  EXPECT_GT(generatedList(*mate).size(), 0u);
  EXPECT_EQ(legalList(*mate).size(), 0u);
  EXPECT_EQ(test::rootList(*mate).size(), 0u);

  auto stalemate = engineAt<8>("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(legalList(*stalemate).size(), 0u);
  auto stalemate10 = engineAt<10>("9k/7Q2/8K1/10/10/10/10/10 b - - 0 1");
  EXPECT_EQ(legalList(*stalemate10).size(), 0u);

  auto start = engineAt<8>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const uint64_t hash = start->position.hash;
  const std::vector<Move> all = generatedList(*start);
  EXPECT_EQ(legalList(*start), all);
  EXPECT_EQ(start->position.hash, hash);
  EXPECT_TRUE(positionIsConsistent(start->position));
  const auto roots = test::rootList(*start);
  ASSERT_EQ(roots.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(roots[size_t(i)].move, all[size_t(i)]);
    EXPECT_EQ(roots[size_t(i)].subtreeNodes, 0u);
    EXPECT_EQ(roots[size_t(i)].searchScore, -32767);
  }
}

TEST(LegalMoves, PinnedPieceAndCheckFiltering) {
  // The e2 rook is pinned along the file and may only move on it; the king may not step
  // next to the enemy king or onto the square the bishop covers.
  auto engine = engineAt<8>("4r3/8/7b/8/8/8/4R3/4K1k1 w - - 0 1");
  std::string out;
  for (const std::string& text : moveTexts<8>(legalList(*engine))) out += text + " ";
  EXPECT_EQ(out, "e2e3 e2e4 e2e5 e2e6 e2e7 e2e8 e1d1 ");
}

// Generation records the lines from the king along which an enemy slider that moves that
// way stands, blockers or not; makeMove scans a line only when a piece leaves one of them.
// `legal` lists the legal moves in alphabetical order.
template <int W>
void expectSliderLines(const char* fen, const char* king, const std::vector<const char*>& sliders, const char* legal) {
  auto engine = engineAt<W>(fen);
  Position<W>& pos = engine->position;
  EXPECT_EQ(pos.sliderLines, SLIDER_LINES_UNKNOWN) << fen;
  generatedList(*engine);
  int expected = 0;
  for (const char* s : sliders) expected |= geometry<W>.lineBit[squareAt<W>(king)][squareAt<W>(s)];
  EXPECT_EQ(pos.sliderLines, expected) << fen;
  EXPECT_EQ(sliderLines(pos), expected) << fen;
  std::vector<std::string> texts = moveTexts<W>(legalList(*engine));
  std::sort(texts.begin(), texts.end());
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " ") + t;
  EXPECT_EQ(out, legal) << fen;
  EXPECT_TRUE(positionIsConsistent(pos)) << fen;
}

TEST(LegalMoves, SliderLinesSeeThroughBlockers) {
  // The a5 bishop pins the c3 knight and the h4 queen the f2 pawn; the e8 rook's file holds
  // the e3 knight and the e4 bishop, each free to leave it while the other blocks. The b8
  // knight counts for nothing.
  expectSliderLines<8>("1n2r2k/8/8/b7/4B2q/2N1N3/5P2/4K3 w - - 0 1", "e1", {"a5", "h4", "e8"},
                       "e1d1 e1d2 e1e2 e1f1 e3c2 e3c4 e3d1 e3d5 e3f1 e3f5 e3g2 e3g4 e4a8 e4b1 e4b7 e4c2 "
                       "e4c6 e4d3 e4d5 e4f3 e4f5 e4g2 e4g6 e4h1 e4h7");
  // On the 10-wide board the archbishop counts on its diagonals only (b5 pins the d3 pawn;
  // j1 shares the king's rank), and the chancellor on h3, on the king's diagonal, not at
  // all; its knight leaps still cover f2 and g1.
  expectSliderLines<10>("5k4/10/10/1a8/10/3P3c2/10/5K3a w - - 0 1", "f1", {"b5"}, "f1e1 f1e2 f1g2");
}

// The pawn that attacks a square, for the check test and the exchange evaluator alike: one
// row behind the square from the pawn's side, the lower file first, none from beyond an edge.
TEST(LegalMoves, PawnAttackerOfASquare) {
  struct Case {
    const char* fen;
    const char* target;
    int colour;
    const char* attacker;  // nullptr: none
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/2P1P3/4K3 w - - 0 1", "d3", WHITE, "c2"},  // both attack: lower file first
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "d3", WHITE, "e2"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "d3", BLACK, nullptr},  // a white pawn, asked for black
      {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d3", WHITE, nullptr},  // straight ahead attacks nothing
      {"4k3/2p5/8/8/8/8/8/4K3 w - - 0 1", "d6", BLACK, "c7"},
      {"4k3/2p5/8/8/8/8/8/4K3 w - - 0 1", "d8", BLACK, nullptr},  // behind the pawn
      {"4k3/8/8/8/8/8/1P6/4K3 w - - 0 1", "a3", WHITE, "b2"},     // the a-file: one side only
      {"4k3/8/8/8/8/8/6P1/4K3 w - - 0 1", "h3", WHITE, "g2"},     // the h-file likewise
      // One step past an edge file lands on the other edge, a row off: never an attacker.
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "h2", WHITE, nullptr},
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "h3", WHITE, nullptr},
      {"4k3/8/8/8/8/7P/8/4K3 w - - 0 1", "a3", WHITE, nullptr},
      {"4k3/8/p7/8/8/8/8/4K3 w - - 0 1", "h6", BLACK, nullptr},
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "b1", WHITE, nullptr},  // no row behind the first
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e8", BLACK, nullptr},   // nor before the eighth
  };
  // The lowest square of the pawns that attack the target, -1 for none.
  const auto pawnAttacker = []<int W>(const Engine<W>& engine, const char* target, int colour) {
    const Position<W>& pos = engine.position;
    const SquareBits<W> set =
        geometry<W>.pawnAttackers[colour][squareAt<W>(target)] & pos.pieces[pieceSetOf(colour, PAWN)];
    return set != 0 ? lowestSquare<W>(set) : -1;
  };
  for (const Case& c : cases) {
    auto engine = engineAt<8>(c.fen);
    EXPECT_EQ(pawnAttacker(*engine, c.target, c.colour), c.attacker == nullptr ? -1 : squareAt<8>(c.attacker))
        << c.fen << " " << c.target;
  }
  // The 10-wide board: its last file is j.
  auto wide = engineAt<10>("5k4/10/10/10/10/10/8p1/5K4 b - - 0 1");
  EXPECT_EQ(pawnAttacker(*wide, "j1", BLACK), squareAt<10>("i2"));
  EXPECT_EQ(pawnAttacker(*wide, "a1", BLACK), -1);
}

// Once generation has noted the slider lines, the check test walks only their rays. It must
// still find every check (near or far slider, leaper, pawn) and no false one: the answer
// is compared with the test over all eight rays, taken before any generation.
template <int W>
void expectCheckAfterGeneration(const char* fen, bool inCheck) {
  auto engine = engineAt<W>(fen);
  Position<W>& pos = engine->position;
  const int king = pos.kingSquare[pos.sideToMove];
  ASSERT_EQ(isAttacked<W>(king, pos, pos.sideToMove), inCheck) << fen;
  generatedList(*engine);
  ASSERT_NE(pos.sliderLines, SLIDER_LINES_UNKNOWN) << fen;
  ASSERT_EQ(pos.checkState, CHECK_UNKNOWN) << fen;
  EXPECT_EQ(sideToMoveInCheck(pos), inCheck) << fen;
}

TEST(LegalMoves, CheckTestAfterGenerationFindsEveryCheck) {
  struct Case {
    const char* fen;
    bool inCheck;
  };
  const Case normal[] = {
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", true},     // rook along the rank
      {"4k3/8/8/8/8/8/8/r2NK3 w - - 0 1", false},   // the same rook, blocked
      {"4k3/8/8/b7/8/8/8/4K3 w - - 0 1", true},     // distant bishop
      {"4k3/8/8/8/8/8/3P4/b3K3 w - - 0 1", false},  // bishop off the king's diagonals
      {"4k3/4q3/8/8/8/8/8/4K3 w - - 0 1", true},    // queen along the file
      {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", false},   // knight that does not reach
      {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", true},    // knight check
      {"4k3/8/8/8/8/8/5p2/4K3 w - - 0 1", true},    // pawn check
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false},   // own sliders on the king's rank
      {"r3k3/8/8/8/8/8/8/4K2R b - - 0 1", false},   // Black to move, the rook elsewhere
      {"4k3/8/8/8/B7/8/8/4K3 b - - 0 1", true},     // Black in check by a distant bishop
      {"4k2R/8/8/8/8/8/8/4K3 b - - 0 1", true},     // Black in check along the rank
  };
  for (const Case& c : normal) expectCheckAfterGeneration<8>(c.fen, c.inCheck);
  const Case capablanca[] = {
      {"5k4/10/10/10/10/10/10/a4K4 w - - 0 1", false},  // archbishop on the rank: no line move
      {"5k4/10/10/1a8/10/10/10/5K4 w - - 0 1", true},   // archbishop on the diagonal
      {"5k4/10/10/10/10/10/10/c4K4 w - - 0 1", true},   // chancellor on the rank
      {"5k4/10/10/10/10/10/4c5/5K4 w - - 0 1", false},  // chancellor beside the king
      {"5k4/10/10/10/10/10/3c6/5K4 w - - 0 1", true},   // chancellor's knight leap
  };
  for (const Case& c : capablanca) expectCheckAfterGeneration<10>(c.fen, c.inCheck);
}

// Generation kind by kind, as perft's last ply takes it, after every move of a position:
// the moves of generateMoves, and the facts it notes about them are those the list shows.
template <int W, int s>
void expectKindFactsAfterEveryMove(Engine<W>& engine) {
  using B = Board<W>;
  Position<W>& pos = engine.position;
  for (const Move move : legalList(engine)) {
    SCOPED_TRACE(moveText<W>(move));
    UndoRecord undo;
    ASSERT_TRUE(makeMove(pos, move, undo));
    Move byKind[MOVE_LIST_CAPACITY], inOrder[MOVE_LIST_CAPACITY];
    KindMoveFacts<W> facts;
    const int n = generateMovesByKindAs<W, s>(pos, byKind, facts);
    const int16_t lines = pos.sliderLines;
    pos.sliderLines = SLIDER_LINES_UNKNOWN;
    const int count = generateMoves(pos, inOrder);
    EXPECT_EQ(lines, pos.sliderLines);
    ASSERT_EQ(n, count);
    std::vector<Move> a(byKind, byKind + n), b(inOrder, inOrder + n);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // Perft's last ply makes the plain moves with a loop that takes this for granted.
    for (int i = 0; i < facts.plainCount; ++i) {
      EXPECT_EQ(B::promotion(byKind[i]), 0) << moveText<W>(byKind[i]);
      EXPECT_EQ(B::flags(byKind[i]) & (FLAG_EN_PASSANT | FLAG_CASTLE), 0u) << moveText<W>(byKind[i]);
      EXPECT_NE(kindOf(pos.board[B::from(byKind[i])]), KING) << moveText<W>(byKind[i]);
    }
    SquareBits<W> movers = 0;
    int castling = 0;
    bool special = false;
    for (int i = 0; i < n; ++i) {
      if (B::flags(byKind[i]) & FLAG_CASTLE) {
        ++castling;
        EXPECT_GE(i, n - facts.castlingCount) << "castling comes last";
        continue;
      }
      movers |= squareBit<W>(pos.pieceIndex[B::from(byKind[i])]);
      special = special || B::promotion(byKind[i]) != 0 || (B::flags(byKind[i]) & FLAG_EN_PASSANT);
    }
    EXPECT_EQ(facts.castlingCount, castling);
    EXPECT_TRUE(facts.moverSlots == movers);
    if (special) {
      EXPECT_TRUE(facts.mayBeSpecial);
    }
    unmakeMove(pos, undo);
  }
}

template <int W>
void expectKindFacts(const char* fen) {
  SCOPED_TRACE(fen);
  auto engine = engineAt<W>(fen);
  if (engine->position.sideToMove == WHITE)
    expectKindFactsAfterEveryMove<W, BLACK>(*engine);
  else
    expectKindFactsAfterEveryMove<W, WHITE>(*engine);
}

TEST(GenerationByKind, FactsAreThoseOfTheListAfterEveryMove) {
  // Castling on both sides, captures of sliders, checks.
  expectKindFacts<8>("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  expectKindFacts<8>("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1");
  // Promotions with and without capture, en passant, a rook taken in its corner.
  expectKindFacts<8>("1r2k2r/P1P3P1/8/3pP3/8/8/1p3p1p/R3K1NR w KQk d6 0 1");
  expectKindFacts<8>("r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1");
  expectKindFacts<8>("8/8/3p4/1Pp4r/1K3p2/6k1/4P1P1/1R6 w - c6 0 1");
  expectKindFacts<10>("1r3k3r/P1P5P1/10/4pP4/10/10/1p5p1p/R4K2NR w KQk e6 0 1");
  expectKindFacts<10>("r4k3r/pppcqppapp/10/10/10/10/PPPCQPPAPP/R4K3R b KQkq - 0 1");
}

}  // namespace
}  // namespace tessark
