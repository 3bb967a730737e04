#include "board/gameend.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/legal.h"
#include "board/ordersnapshot.h"
#include "board/zobrist.h"

namespace tessark {

namespace {

// Whether a pawn of the side to move stands beside the pawn that a double push to `file`
// would have left (White to move: on the fifth rank; Black: on the fourth), so that an
// en-passant square on that file would offer a capture.
template <int W>
bool pawnBesideDoublePush(const Position<W>& pos, int file) {
  const int row = pos.sideToMove == WHITE ? 3 : 4;
  const PieceCode pawn = PieceCode(PAWN | (pos.sideToMove == WHITE ? 0 : BLACK_BIT));
  for (const int f : {file - 1, file + 1})
    if (f >= 0 && f < W && pos.board[row * W + f] == pawn) return true;
  return false;
}

}  // namespace

const char* gameEndText(GameEnd end) {
  switch (end) {
    case GameEnd::CHECKMATE: return "checkmate";
    case GameEnd::STALEMATE: return "stalemate";
    case GameEnd::FIFTY_MOVES: return "fifty-move rule";
    case GameEnd::REPETITION: return "repetition";
    case GameEnd::DEAD_POSITION: return "insufficient material";
    case GameEnd::NONE: break;
  }
  return "";
}

template <int W>
bool isDeadPosition(const Position<W>& pos) {
  int knights = 0, bishops = 0, bishopColours = 0;
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int square = pos.pieceList[i];
    switch (kindOf(pos.board[square])) {
      case KING: break;
      case KNIGHT: ++knights; break;
      case BISHOP:
        ++bishops;
        bishopColours |= 1 << ((square % W + square / W) & 1);
        break;
      default: return false;
    }
  }
  if (knights + bishops <= 1) return true;
  return knights == 0 && bishopColours != 3;
}

template <int W>
bool isThreefoldRepetition(const Position<W>& pos) {
  // Every double push puts its file into the key, capture or not; the key compared is the
  // position's without a file that offers no capture, and an earlier key matches with or
  // without the file of a double push that would have offered none in this placement.
  const ZobristKeys<W>& z = zobrist<W>;
  uint64_t key = pos.hash;
  if (pos.epSquare != 0) {
    const int file = pos.epSquare % W;
    if (!pawnBesideDoublePush(pos, file)) key ^= z.enPassantFile[file];
  }
  uint64_t withFile[W];
  int files = 0;
  for (int f = 0; f < W; ++f)
    if (!pawnBesideDoublePush(pos, f)) withFile[files++] = key ^ z.enPassantFile[f];
  // No position before the last capture, pawn move or castling can come back.
  const int oldest = std::max(0, pos.historyCount - int(pos.halfmoveClock));
  int earlier = 0;
  for (int i = pos.historyCount - 2; i >= oldest; i -= 2) {
    const uint64_t h = pos.history[i];
    bool same = h == key;
    for (int k = 0; k < files && !same; ++k) same = h == withFile[k];
    if (same && ++earlier == 2) return true;
  }
  return false;
}

template <int W>
GameEnd gameEnd(Position<W>& pos, Move* moves, int& count, bool& check) {
  OrderSnapshot<W> order;
  order.save(pos);
  count = legalMoves(pos, moves);
  check = pos.kingSquare[pos.sideToMove] >= 0 && sideToMoveInCheck(pos);
  order.restore(pos);
  if (count == 0) return check ? GameEnd::CHECKMATE : GameEnd::STALEMATE;
  if (isDeadPosition(pos)) return GameEnd::DEAD_POSITION;
  if (pos.halfmoveClock >= 100) return GameEnd::FIFTY_MOVES;
  if (isThreefoldRepetition(pos)) return GameEnd::REPETITION;
  return GameEnd::NONE;
}

template bool isDeadPosition<8>(const Position<8>&);
template bool isDeadPosition<10>(const Position<10>&);
template bool isThreefoldRepetition<8>(const Position<8>&);
template bool isThreefoldRepetition<10>(const Position<10>&);
template GameEnd gameEnd<8>(Position<8>&, Move*, int&, bool&);
template GameEnd gameEnd<10>(Position<10>&, Move*, int&, bool&);

}  // namespace tessark
