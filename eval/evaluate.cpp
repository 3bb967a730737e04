#include "eval/evaluate.h"

#include "board/attack.h"
#include "board/geometry.h"
#include "board/movetables.h"

namespace tessark {

namespace {
constexpr int LAZY_MARGIN = 325;
constexpr int SEVENTH_RANK_PAWN = 100;
constexpr int SIXTH_RANK_PAWN = 50;
constexpr int BISHOP_PAIR = 50;
constexpr int mobilityWeight[9] = {0, 0, 2, 2, 3, 2, 2, 1, 0};
// A pawn's bonus by code and row, signed for White: two and one rows before promotion.
// 0 for every other code.
struct PawnRowBonus {
  int8_t of[256][8];
  constexpr PawnRowBonus() : of() {
    of[PAWN][1] = SEVENTH_RANK_PAWN;
    of[PAWN][2] = SIXTH_RANK_PAWN;
    of[PAWN | BLACK_BIT][5] = -SIXTH_RANK_PAWN;
    of[PAWN | BLACK_BIT][6] = -SEVENTH_RANK_PAWN;
  }
};
constexpr PawnRowBonus PAWN_ROW_BONUS{};

// What the evaluation needs of a piece code: the walks its mobility is counted along (bit
// 0 leaps, bit 1 diagonals, bit 2 lines), its share of the bishop counts (White's in the
// low byte, Black's in the next), and, signed for White, its weight per square of mobility
// and per empty square it reaches when next to the enemy king (three times its exchange
// value).
struct CodeFacts {
  int16_t countWeight = 0;
  int16_t award = 0;
  uint16_t walks = 0;
  uint16_t bishops = 0;
};
struct CodeFactsTable {
  CodeFacts of[256];
  constexpr CodeFactsTable() : of() {
    for (int colour = 0; colour < 2; ++colour)
      for (int kind = KNIGHT; kind <= QUEEN; ++kind) {
        const int sign = colour == WHITE ? 1 : -1;
        CodeFacts& f = of[makeCode(colour, kind)];
        f.countWeight = int16_t(sign * mobilityWeight[kind]);
        f.award = int16_t(sign * 3 * exchangeValue[kind]);
        f.walks = uint16_t(((LEAP_ATTACKERS >> kind) & 1u) | ((DIAGONAL_ATTACKERS >> kind) & 1u) << 1 |
                           ((LINE_ATTACKERS >> kind) & 1u) << 2);
        f.bishops = uint16_t(kind == BISHOP ? 1 << (8 * colour) : 0);
      }
  }
};
constexpr CodeFactsTable CODE_FACTS{};

// The mobility tally of a square reached (see evaluate), indexed by the code on it with
// the mover's colour bit flipped: one own piece takes 1 off the count, any piece 1 off
// the empty squares.
constexpr int BOTH = 0x10001;
struct StopTally {
  int of[256];
  constexpr StopTally() : of() {
    for (int code = 1; code <= KING; ++code) {
      of[code] = BOTH;                 // own
      of[code | BLACK_BIT] = 1 << 16;  // enemy
    }
  }
};
constexpr StopTally STOP_TALLY{};

}  // namespace

template <int W>
int evaluate(const Position<W>& pos, int alpha, int beta) {
  const BoardGeometry<W>& g = geometry<W>;
  const SquareBits<W> all = pos.occupied[WHITE] | pos.occupied[BLACK];
  int d = pos.material;
  const int m = pos.sideToMove == WHITE ? d : -d;
  if (m + LAZY_MARGIN < alpha || m - LAZY_MARGIN > beta) return m;

  // Pass 1, one step per piece and no branch: the pawns' row bonus, the bishop count, and
  // each mobile piece's square onto the list of each walk it makes (leaps, diagonals,
  // lines). Every piece's square is written onto every list, but a list grows only for a
  // piece that makes its walk; pawns and kings make none.
  constexpr int N = Board<W>::N;
  int leapers[N + 1], diagonals[N + 1], lines[N + 1];
  int leaperCount = 0, diagonalCount = 0, lineCount = 0;
  int bishops = 0;
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int sq = pos.pieceList[i];
    const PieceCode c = pos.board[sq];
    const CodeFacts& f = CODE_FACTS.of[c];
    d += PAWN_ROW_BONUS.of[c][g.squareCoords[sq].row];
    bishops += f.bishops;
    leapers[leaperCount] = diagonals[diagonalCount] = lines[lineCount] = sq;
    leaperCount += f.walks & 1;
    diagonalCount += (f.walks >> 1) & 1;
    lineCount += f.walks >> 2;
  }
  if ((bishops & 0xFF) > 1) d += BISHOP_PAIR;
  if ((bishops >> 8) > 1) d -= BISHOP_PAIR;

  // Pass 2, one list per walk. Each leap or ray counts its empty squares and a first enemy
  // blocker into the mobility count, its empty squares alone into the award of a piece
  // next to the enemy king. The two run as one tally, the count in the low half: each
  // square reached adds one to both halves, less what STOP_TALLY says of the piece on it
  // (read with the piece's own colour bit flipped away). Both sums are linear, so each
  // walk's part is weighed on its own.
  // Each side's pieces read the adjacency row of the other side's king square.
  const uint8_t* const nearKing[2] = {g.kingAdjacent[pos.kingSquare[BLACK]], g.kingAdjacent[pos.kingSquare[WHITE]]};
  const auto weigh = [&](int sq, PieceCode c, int tally) {
    const CodeFacts& f = CODE_FACTS.of[c];
    d += f.countWeight * (tally & 0xFFFF) + f.award * nearKing[colourOf(c)][sq] * (tally >> 16);
  };
  // All eight leaps, without a branch: the padding is the piece's own square, which adds
  // nothing.
  for (int i = 0; i < leaperCount; ++i) {
    const int sq = leapers[i];
    const PieceCode c = pos.board[sq];
    const unsigned flip = c & BLACK_BIT;
    int tally = 0;
    for (const uint8_t t : knightLeaps<W>.square[sq]) tally += BOTH - STOP_TALLY.of[pos.board[t] ^ flip];
    weigh(sq, c, tally);
  }
  // A ray's squares up to its first piece, from the occupied sets: the steps to where a
  // walk stops (the whole ray when it holds no piece), less what stands there. On an empty
  // ray the walk stops on the piece's own square, 0 steps away, and takes off one own
  // piece: the geometry's count of such rays gives it back.
  const auto rays = [&]<int First>(const int* list, int count) {
    for (int i = 0; i < count; ++i) {
      const int sq = list[i];
      const PieceCode c = pos.board[sq];
      const unsigned flip = c & BLACK_BIT;
      int tally = BOTH * (First == 0 ? g.emptyRays[sq].diagonals : g.emptyRays[sq].lines);
      forEachDirection<First, 4>([&](auto direction) {
        constexpr int dir = decltype(direction)::value;
        const int stop = firstStop<W, dir>(all, sq, g.raySets[sq][dir]);
        tally += BOTH * g.distance[sq][stop] - STOP_TALLY.of[pos.board[stop] ^ flip];
      });
      weigh(sq, c, tally);
    }
  };
  rays.template operator()<0>(diagonals, diagonalCount);
  rays.template operator()<4>(lines, lineCount);
  return pos.sideToMove == WHITE ? d : -d;
}

template int evaluate<8>(const Position<8>&, int, int);
template int evaluate<10>(const Position<10>&, int, int);

}  // namespace tessark
