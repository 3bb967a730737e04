// Games of random legal moves on both boards, from fixed seeds.
//
// In process: after every move the position is consistent, and at every ply each generated
// move is made and unmade and must leave every field as it was (the piece list as a set:
// make and unmake may reorder its slots). isDraw is compared with a repetition and
// fifty-move account kept here. The start positions are rich in promotions, castling and
// en passant, and the test checks that the games really went through all of them, through
// fifty-move draws and repetitions, and past the end of the game history.
//
// Through the protocol: the same kind of games sent to the built engine as force-mode
// move texts, each followed by "perft 1", whose answer must be the in-process count and
// must not be preceded by any "Illegal move".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/leafcount.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "search/root.h"
#include "support/engine_process.h"
#include "support/moves.h"
#include "support/snapshot.h"
#include "support/tables.h"

using namespace tessark;
using tessark::test::ensureTables;
using tessark::test::generatedList;
using tessark::test::legalList;
using tessark::test::moveText;
using tessark::test::runEngine;
using tessark::test::Snapshot;

namespace {

const std::vector<std::string> START8 = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "1r2k2r/P1P3P1/8/3pP3/8/8/1p3p1p/R3K1NR w KQk d6 0 1",
    "rnbqkbnr/1p1p1p1p/8/pPpPpPpP/8/8/P1P1P1P1/RNBQKBNR w KQkq c6 0 5",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "4k3/8/8/8/8/8/8/R3K3 w Q - 60 1",
};
const std::vector<std::string> START10 = {
    "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1",
    "10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78",
    "1r3k3r/P1P5P1/10/4pP4/10/10/1p5p1p/R4K2NR w KQk e6 0 1",
    "r4k3r/pppcqppapp/10/10/10/10/PPPCQPPAPP/R4K3R w KQkq - 0 1",
    "5k4/PPP7/10/10/10/10/7ppp/5K4 b - - 0 1",
    "rnabqkbcnr/1p1p1p1p1p/10/pPpPpPpPpP/10/10/P1P1P1P1P1/RNABQKBCNR w KQkq e6 0 5",
    "4k5/10/10/10/10/10/10/A3K4C w - - 60 1",
    "r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 0 1",
};

// What the games went through, so that the test can tell it covered what it means to.
struct Tally {
  long games = 0, plies = 0, castles = 0, enPassant = 0, fiftyMoveDraws = 0, repetitions = 0, mates = 0;
  long promotions[9] = {};
};

constexpr int GAMES_PER_START = 2000;

enum class Style { Random, Shuffle };

template <int W>
class Game {
 public:
  Game() : engine_(std::make_unique<Engine<W>>()) {}

  Engine<W>& engine() { return *engine_; }

  void setUp(const std::string& fen) {
    fen_ = fen;
    EXPECT_TRUE(setupFromFen(engine_->position, fen)) << fen;
    keys_.clear();
  }

  // Plays at most maxPlies random legal moves on from the current position; with
  // checkAllMoves every generated move of every ply is made, checked and unmade on the
  // way. A Shuffle game often plays a side's previous move backwards, which brings
  // repetitions. With stopAtDraw the game ends when isDraw first holds. Returns the move
  // texts played.
  std::vector<std::string> playOn(std::mt19937_64& random, int maxPlies, Style style, bool stopAtDraw,
                                  bool checkAllMoves, Tally& tally) {
    using B = Board<W>;
    Position<W>& pos = engine_->position;
    const std::string& fen = fen_;
    std::vector<std::string> texts;
    Move lastMove[2] = {0, 0};
    for (int ply = 0; ply < maxPlies; ++ply) {
      const std::vector<Move> legal = checkAllMoves ? checkEveryMove() : legalList(*engine_);
      const int count = int(legal.size());
      if (::testing::Test::HasFailure()) return texts;
      if (count == 0) {
        ++tally.mates;
        break;
      }
      Move move = legal[random() % unsigned(count)];
      const Move previous = lastMove[pos.sideToMove];
      if (style == Style::Shuffle && previous != 0 && random() % 4 != 0) {
        for (Move m : legal)
          if (B::from(m) == B::to(previous) && B::to(m) == B::from(previous) && B::isQuiet(m)) move = m;
      }
      lastMove[pos.sideToMove] = move;
      if (B::flags(move) & FLAG_CASTLE) ++tally.castles;
      if (B::flags(move) & FLAG_EN_PASSANT) ++tally.enPassant;
      ++tally.promotions[B::promotion(move)];
      texts.push_back(moveText<W>(move));

      if (pos.historyCount < HISTORY_CAPACITY) keys_.push_back(pos.hash);
      UndoRecord undo;
      EXPECT_TRUE(makeMove(pos, move, undo));
      ++tally.plies;
      EXPECT_TRUE(positionIsConsistent(pos)) << fen << " after " << texts.size() << " plies";
      EXPECT_LE(pos.historyCount, HISTORY_CAPACITY);
      EXPECT_EQ(pos.historyCount, int(keys_.size()));
      if (::testing::Test::HasFailure()) return texts;

      // The game's own account of the draw rules, while the history holds every key.
      bool repeated = false;
      for (int i = int(keys_.size()) - 2; i >= 0; i -= 2) repeated = repeated || keys_[size_t(i)] == pos.hash;
      const bool fifty = pos.halfmoveClock > 100;
      const bool drawn = isDraw(pos);
      if (keys_.size() < size_t(HISTORY_CAPACITY)) {
        EXPECT_EQ(drawn, fifty || pos.pieceCount <= 2 || repeated) << fen << " after " << texts.size() << " plies";
      }
      if (stopAtDraw && drawn) {
        if (fifty)
          ++tally.fiftyMoveDraws;
        else if (repeated)
          ++tally.repetitions;
        break;
      }
    }
    return texts;
  }

 private:
  // Makes and unmakes every generated move, checking each; returns the legal ones.
  std::vector<Move> checkEveryMove() {
    Position<W>& pos = engine_->position;
    const std::vector<Move> moves = generatedList(*engine_);
    const int count = int(moves.size());
    expectKindOrder(moves);
    expectTacticalMovesAreTheNonQuietOnes(moves);
    expectSameMovesByKind(moves);
    const Snapshot<W> before(pos);
    std::vector<Move> legal;
    for (int i = 0; i < count; ++i) {
      UndoRecord undo;
      if (makeMove(pos, moves[size_t(i)], undo)) {
        legal.push_back(moves[size_t(i)]);
        // The check test after a move looks only at the squares it changed; the
        // consistency test compares the answer with the full attack test.
        sideToMoveInCheckAfter(pos, moves[size_t(i)], undo.facts.opponentSafe);
        EXPECT_TRUE(positionIsConsistent(pos));
        if (!sideToMoveInCheck(pos)) {
          // And a pass from there keeps the check state it passes over.
          UndoRecord nullUndo;
          makeMove(pos, Move(0), nullUndo);
          sideToMoveInCheck(pos);
          EXPECT_TRUE(positionIsConsistent(pos)) << "after a pass";
          unmakeMove(pos, nullUndo);
        }
        EXPECT_NE(pos.sideToMove, before.sideToMove);
        unmakeMove(pos, undo);
      }
      EXPECT_TRUE(before.matches(pos)) << "move " << i << " of " << count;
      if (::testing::Test::HasFailure()) return {};
    }
    EXPECT_EQ(legal.size(), legalList(*engine_).size());
    return legal;
  }

  // Generation kind by kind lists the same moves: the pawns that neither promote nor take
  // en passant first, then knights, bishops, rooks, archbishops, chancellors and queens, the
  // other pawns, the king and castling last; past the first group the pieces of a group come
  // in square order (the first group's moves come step by step).
  void expectKindOrder(const std::vector<Move>& moves) {
    using B = Board<W>;
    const Position<W>& pos = engine_->position;
    Move byKind[MOVE_LIST_CAPACITY];
    KindMoveFacts<W> facts;
    const int n = pos.sideToMove == WHITE ? generateMovesByKindAs<W, WHITE>(engine_->position, byKind, facts)
                                          : generateMovesByKindAs<W, BLACK>(engine_->position, byKind, facts);
    ASSERT_EQ(size_t(n), moves.size());
    // A pawn that may promote or take en passant has such a move in the list.
    std::vector<bool> specialPawn(B::N, false);
    for (int i = 0; i < n; ++i)
      if (B::promotion(byKind[i]) != 0 || (B::flags(byKind[i]) & FLAG_EN_PASSANT))
        specialPawn[B::from(byKind[i])] = true;
    int group = 0, from = -1;
    for (int i = 0; i < n; ++i) {
      const int square = B::from(byKind[i]), kind = kindOf(pos.board[square]);
      const int g = B::flags(byKind[i]) & FLAG_CASTLE ? 10
                    : kind == PAWN                    ? (specialPawn[square] ? 8 : 0)
                    : kind == KING                    ? 9
                                                      : kind;
      EXPECT_GE(g, group) << "move " << i;
      if (g == group && g != 0) {
        EXPECT_GE(square, from) << "move " << i;
      }
      group = g, from = square;
    }
    std::vector<Move> a(moves), b(byKind, byKind + n);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
  }

  // Tactical generation lists exactly the moves of the full list that are not quiet, in
  // the full list's order, and notes the same slider lines for the legality test.
  void expectTacticalMovesAreTheNonQuietOnes(const std::vector<Move>& moves) {
    Position<W>& pos = engine_->position;
    const int16_t lines = pos.sliderLines;
    std::vector<Move> expected;
    for (const Move m : moves)
      if (!Board<W>::isQuiet(m)) expected.push_back(m);
    Move tactical[MOVE_LIST_CAPACITY];
    const int n = generateTacticalMoves(pos, tactical);
    EXPECT_EQ(std::vector<Move>(tactical, tactical + n), expected);
    EXPECT_EQ(pos.sliderLines, lines);
  }

  // Generation kind by kind lists the same moves in another order, the tactical one the
  // same moves as the non-quiet ones of the full list; both note the same slider lines for
  // the legality test and write nothing past the list's room.
  void expectSameMovesByKind(const std::vector<Move>& moves) {
    Position<W>& pos = engine_->position;
    const int16_t lines = pos.sliderLines;
    constexpr Move GUARD = 0xA5A5A5A5u;
    std::vector<Move> all(moves), tactical;
    for (const Move m : moves)
      if (!Board<W>::isQuiet(m)) tactical.push_back(m);
    for (const bool tacticalOnly : {false, true}) {
      std::vector<Move> buffer(MOVE_LIST_CAPACITY + 64, GUARD);
      const int n =
          tacticalOnly ? generateTacticalMovesByKind(pos, buffer.data()) : generateMovesByKind(pos, buffer.data());
      for (size_t i = size_t(MOVE_LIST_CAPACITY); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], GUARD) << "written past the list's room at " << i;
      buffer.resize(size_t(n));
      std::vector<Move>& expected = tacticalOnly ? tactical : all;
      std::sort(buffer.begin(), buffer.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(buffer, expected) << (tacticalOnly ? "tactical" : "all");
      EXPECT_EQ(pos.sliderLines, lines);
    }
  }

  std::unique_ptr<Engine<W>> engine_;
  std::string fen_;
  std::vector<uint64_t> keys_;  // the keys the engine's history should hold
};

template <int W>
Tally playRandomGames(const std::vector<std::string>& starts, int gamesPerStart, uint64_t seed) {
  ensureTables();
  Game<W> game;
  Tally tally;
  std::mt19937_64 random(seed);
  for (const std::string& fen : starts) {
    for (int g = 0; g < gamesPerStart && !::testing::Test::HasFailure(); ++g) {
      const Style style = g % 3 == 2 ? Style::Shuffle : Style::Random;
      game.setUp(fen);
      ++tally.games;
      game.playOn(random, 400, style, true, g % 2 == 0, tally);
    }
  }
  return tally;
}

template <int W>
void expectFullCoverage(const Tally& t) {
  std::printf(
      "%ld games, %ld plies: %ld castlings, %ld en passant, %ld fifty-move draws, %ld repetitions, "
      "%ld mates or stalemates; promotions N %ld B %ld R %ld A %ld C %ld Q %ld\n",
      t.games, t.plies, t.castles, t.enPassant, t.fiftyMoveDraws, t.repetitions, t.mates, t.promotions[KNIGHT],
      t.promotions[BISHOP], t.promotions[ROOK], t.promotions[ARCHBISHOP], t.promotions[CHANCELLOR],
      t.promotions[QUEEN]);
  EXPECT_GT(t.castles, 0);
  EXPECT_GT(t.enPassant, 0);
  EXPECT_GT(t.fiftyMoveDraws, 0);
  EXPECT_GT(t.repetitions, 0);
  EXPECT_GT(t.mates, 0);
  for (int kind = KNIGHT; kind <= QUEEN; ++kind)
    if (Board<W>::promotionKinds & (1u << kind)) {
      EXPECT_GT(t.promotions[kind], 0) << "promotion to kind " << kind;
    }
  EXPECT_EQ(t.promotions[ARCHBISHOP] + t.promotions[CHANCELLOR] > 0, W == 10);
}

TEST(RandomGames, InProcessOnTheEightWideBoard) {
  const Tally t = playRandomGames<8>(START8, GAMES_PER_START, 0x8badf00d);
  expectFullCoverage<8>(t);
  EXPECT_EQ(t.games, long(START8.size()) * GAMES_PER_START);
}

TEST(RandomGames, InProcessOnTheTenWideBoard) {
  const Tally t = playRandomGames<10>(START10, GAMES_PER_START, 0xca9ab1a);
  expectFullCoverage<10>(t);
  EXPECT_EQ(t.games, long(START10.size()) * GAMES_PER_START);
}

// Past the end of the game history: the engine stops recording keys at 16384 and must
// stay consistent, make and unmake still restoring everything, and perft still counting.
template <int W>
void playBeyondTheHistory(const std::string& fen, uint64_t seed) {
  ensureTables();
  Game<W> game;
  Tally tally;
  std::mt19937_64 random(seed);
  const int plies = HISTORY_CAPACITY + 600;
  game.setUp(fen);
  const std::vector<std::string> texts = game.playOn(random, plies, Style::Random, false, false, tally);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_EQ(int(texts.size()), plies) << "the game ended early";
  Position<W>& pos = game.engine().position;
  EXPECT_EQ(pos.historyCount, HISTORY_CAPACITY);
  // A few more plies with every move checked, at full history.
  EXPECT_EQ(game.playOn(random, 40, Style::Random, false, true, tally).size(), 40u);
  EXPECT_EQ(pos.historyCount, HISTORY_CAPACITY);
  const size_t legal = legalList(game.engine()).size();
  EXPECT_EQ(perft(1, game.engine().position), uint64_t(legal));
  EXPECT_TRUE(positionIsConsistent(pos));
}

TEST(RandomGames, BeyondTheHistoryCapacity) {
  // Kings and knights: random play cannot mate quickly, and bare kings play on for ever.
  playBeyondTheHistory<8>("1n2k1n1/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 11);
  playBeyondTheHistory<10>("1n3k2n1/10/10/10/10/10/10/1N3K2N1 w - - 0 1", 12);
}

// The protocol side: force-mode games as move texts, each ending with "perft 1".
template <int W>
void protocolGames(const std::vector<std::string>& starts, int gamesPerStart, uint64_t seed, std::string& input,
                   std::string& expected) {
  ensureTables();
  Game<W> game;
  Tally tally;
  std::mt19937_64 random(seed);
  for (const std::string& fen : starts) {
    for (int g = 0; g < gamesPerStart; ++g) {
      game.setUp(fen);
      const std::vector<std::string> texts =
          game.playOn(random, 200, g % 2 ? Style::Shuffle : Style::Random, true, false, tally);
      input += W == 10 ? "variant capablanca\n" : "variant normal\n";
      input += "setboard " + fen + "\nforce\n";
      for (const std::string& t : texts) input += t + "\n";
      input += "perft 1\n";
      expected += std::to_string(legalList(game.engine()).size()) + "\n";
    }
  }
}

TEST(RandomGames, ThroughTheProtocol) {
  std::string input, expected;
  protocolGames<8>(START8, 25, 21, input, expected);
  protocolGames<10>(START10, 25, 22, input, expected);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const auto run = runEngine(input + "quit\n", 300);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output.find("Illegal"), std::string::npos);
  EXPECT_EQ(run.output, expected);
}

}  // namespace
