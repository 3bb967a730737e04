// The position of one engine and its set-up from FEN text.
//
// Besides the board, a position keeps derived state up to date move by move: the piece
// list with pieceIndex, both king squares, the occupied squares of each colour and of each
// piece code, the two material sums and the hash key. Set-up
// is the only place that computes them from scratch; positionIsConsistent recomputes them
// to check what make and unmake maintain.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/squarebits.h"
#include "board/types.h"

namespace tessark {

// Everything a move changes besides the board and the piece list, which its undo record
// holds a copy of: makeMove copies it into the record as one value, unmakeMove copies it
// back.
struct PositionScalars {
  uint64_t hash;
  int32_t epSquare;  // 0 = none (a8 is never an en-passant target)
  uint8_t sideToMove;
  uint8_t halfmoveClock;
  uint8_t castlingRights[2];  // bit 0 king side, bit 1 queen side
  int32_t material;           // White minus Black, in centipawns, kings and pawns included
  int32_t pieceMaterial;      // both colours, pawns excluded, kings included
  int32_t historyCount;       // valid keys in Position::history
};

// What is known about the side to move's king, worked out when first wanted. makeMove
// saves it into the undo record and forgets it for the new position (both fields
// unknown); unmakeMove copies the old value back, so it always describes the board as it
// stands. One 4-byte value to save, forget and restore.
struct NodeFacts {
  // Whether the side to move is in check, once somebody has asked: CHECK_UNKNOWN, 0 or 1
  // (see sideToMoveInCheck).
  int8_t checkState;
  // 1 when the side not to move is known not to stand in check: makeMove accepts a move
  // only when it leaves the mover's king unattacked. 0 when not known (a set-up position).
  int8_t opponentSafe;
  // The directions from the side to move's king square along which an enemy slider that
  // moves that way stands somewhere, blockers or not (bit d for direction d, see
  // lineDirection), or SLIDER_LINES_UNKNOWN. Move generation notes it on its way.
  int16_t sliderLines;
};
static_assert(sizeof(NodeFacts) == 4);

// The entry of Position::pieces for a piece code: White's kinds at 1 .. 8, Black's at
// 9 .. 16, and the empty square at 0.
constexpr int PIECE_SETS = 17;
constexpr int pieceSetOf(PieceCode c) { return (c & 15) + ((c >> 7) << 3); }
constexpr int pieceSetOf(int colour, int kind) { return kind + 8 * colour; }

// The two bases are the parts that make and unmake copy whole; their fields read as the
// position's own (pos.hash, pos.checkState).
template <int W>
struct Position : PositionScalars, NodeFacts {
  static constexpr int N = Board<W>::N;
  PieceCode board[N];
  // pieceList[0 .. pieceCount) holds every occupied square once; for an occupied square,
  // pieceIndex gives its slot. The list order is generation order: move generation in
  // piece order (generateMoves) takes the pieces in it, so it decides the order of the
  // root's moves, whose ties the root keeps, and with it the search's node counts. Set-up
  // lays the squares out in square order, and nothing else resets it: the two list
  // operations (removeFromPieceList, which moves the last slot into the freed one, and
  // appendToPieceList, which adds at the end) reorder it as moves are made and taken back,
  // so the order after a search or a perft depends on the moves made.
  int32_t pieceIndex[N];
  int32_t pieceList[N];
  int32_t pieceCount;
  int32_t kingSquare[2];
  // The squares each colour's pieces stand on.
  SquareBits<W> occupied[2];
  // The squares of each code's pieces, by pieceSetOf; entry 0 (empty squares) is a spare
  // that make and unmake write to freely and nobody reads.
  SquareBits<W> pieces[PIECE_SETS];
  uint64_t history[HISTORY_CAPACITY];  // keys of the positions before each move made
};

constexpr int8_t CHECK_UNKNOWN = -1;
constexpr int16_t SLIDER_LINES_UNKNOWN = -1;

// The king's start file; castling rights need the king there and a rook in the corner.
template <int W>
constexpr int KING_START_FILE = W / 2;

// Sets the position from FEN text. On a refused text nothing changes and false is returned.
// Besides malformed text, two kings of one colour are refused. Other unplayable positions
// are accepted: a missing king, or a side not to move in check (its king can then be taken;
// the taken king's square goes stale, and that side can no longer castle).
template <int W>
bool setupFromFen(Position<W>& pos, std::string_view text);

template <int W>
void buildPieceList(Position<W>& pos);
template <int W>
void computeMaterial(Position<W>& pos);
template <int W>
uint64_t computeHash(const Position<W>& pos);

// True when the piece list, pieceIndex, the square sets, king squares, material sums and
// hash agree with the board (a king square is only checked when that colour has exactly
// one king).
template <int W>
bool positionIsConsistent(const Position<W>& pos);

}  // namespace tessark
