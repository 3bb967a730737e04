#include "board/perft.h"

#include <cassert>
#include <cstring>

#include "board/legal.h"

namespace tessark {

namespace {
// The piece list as it stood when a node was entered. Only its first pieceCount slots, and
// the pieceIndex entries of occupied squares, mean anything; the whole arrays are copied
// because fixed-size copies are the cheapest.
template <int W>
struct ListOrder {
  int32_t pieceList[Position<W>::N];
  int32_t pieceIndex[Position<W>::N];

  explicit ListOrder(const Position<W>& pos) {
    std::memcpy(pieceList, pos.pieceList, sizeof pieceList);
    std::memcpy(pieceIndex, pos.pieceIndex, sizeof pieceIndex);
  }
  void restore(Position<W>& pos) const {
    std::memcpy(pos.pieceList, pieceList, sizeof pieceList);
    std::memcpy(pos.pieceIndex, pieceIndex, sizeof pieceIndex);
  }
};

// How many of moves[0 .. count) makeMove accepts. A small function of its own, with no
// call inside, keeps the move's fields in registers.
template <int W, int S>
[[gnu::noinline, gnu::flatten]] uint64_t countAccepted(Position<W>& pos, const Move* moves, int count) {
  uint64_t total = 0;
  forEachAccepted<W, S>(pos, moves, count, [&total](Move) { ++total; });
  return total;
}

// Making a move and taking it back reorders the piece list (swap-removal, then appends at
// the end), and the order decides what any later generation from the position does. So the
// last ply, which makes its moves by piece group, must leave the list as making them in
// generation order would have left it. What one move, made and taken back, does to the list:
// - a quiet move, a capture and a capturing promotion move the mover's square to the last
//   slot and the square that stood there into the mover's old slot; once the mover stands
//   last, its further moves change nothing;
// - a promotion without capture leaves the list as it was;
// - en passant and castling touch two or three squares in ways of their own.
// Generation takes the pieces in list order, all moves of one piece together, and castling
// last. Without en passant, the pieces that move thus rotate through their slots and the
// last one, whichever order they are taken in: the grouped order and generation order touch
// the same slots, and the slots of generation order's result can simply be written over the
// grouped result. Castling is then made last, as generation order makes it. A node with an
// en-passant capture (rare) restores the list and replays generation order exactly.
template <int W>
struct Rotation {
  static constexpr int N = Position<W>::N;
  static constexpr int WORDS = (N + 63) / 64;
  // Bit k: the piece in slot k has a move that moves it last.
  uint64_t moved[WORDS] = {};
  bool enPassant = false;
  int firstCastle;  // index of the first castling move, or the move count

  Rotation(const Position<W>& pos, const Move* moves, int count) : firstCastle(count) {
    using B = Board<W>;
    constexpr Move CAPTURE = Move(FLAG_CAPTURE) << B::flagShift;
    constexpr Move EN_PASSANT = Move(FLAG_EN_PASSANT) << B::flagShift;
    constexpr Move CASTLE = Move(FLAG_CASTLE) << B::flagShift;
    constexpr Move PROMOTION = Move(15) << B::promotionShift;
    // Castling comes last, in both orders.
    while (firstCastle > 0 && (moves[firstCastle - 1] & CASTLE) != 0) --firstCastle;
    // Mostly no move promotes or takes en passant: then every move moves its piece last, and
    // the pieces that do are those standing on the from-squares.
    uint64_t from[WORDS] = {};
    Move any = 0;
    for (int i = 0; i < firstCastle; ++i) {
      const int square = B::from(moves[i]);
      const uint64_t bit = uint64_t(1) << (square & 63);
      for (int w = 0; w < WORDS; ++w) from[w] |= square >> 6 == w ? bit : 0;
      any |= moves[i];
    }
    if ((any & (EN_PASSANT | PROMOTION)) == 0) [[likely]] {
      for (int w = 0; w < WORDS; ++w)
        for (uint64_t bits = from[w]; bits != 0; bits &= bits - 1) mark(pos.pieceIndex[64 * w + __builtin_ctzll(bits)]);
      return;
    }
    for (int i = 0; i < firstCastle; ++i) {
      const Move m = moves[i];
      if ((m & EN_PASSANT) != 0)
        enPassant = true;
      else if ((m & PROMOTION) == 0 || (m & CAPTURE) != 0)
        mark(pos.pieceIndex[B::from(m)]);
    }
  }

  void mark(int slot) { moved[slot >> 6] |= uint64_t(1) << (slot & 63); }

  // Writes generation order's result over the list, given the list as the node found it:
  // the pieces that move, in slot order, each take the slot of the one before it, the
  // first takes the square that stood last, and the last slot takes the last of them.
  void write(Position<W>& pos, const int32_t* entry) const {
    const int last = pos.pieceCount - 1;
    const int first = entry[last];
    int carried = first;  // what the last slot holds
    int firstSlot = -1;   // where `first` went
    for (int w = 0; w < WORDS; ++w) {
      for (uint64_t bits = moved[w]; bits != 0; bits &= bits - 1) {
        const int slot = 64 * w + __builtin_ctzll(bits);
        if (slot == last) {
          // The piece that stood last, taken after every other: it now stands where the
          // first of them stood, unless it was the only one.
          if (firstSlot >= 0) place(pos, firstSlot, carried), carried = first;
          break;
        }
        if (firstSlot < 0) firstSlot = slot;
        place(pos, slot, carried);
        carried = entry[slot];
      }
    }
    place(pos, last, carried);
  }

  static void place(Position<W>& pos, int slot, int square) {
    pos.pieceList[slot] = square;
    pos.pieceIndex[square] = slot;
  }
};

// Makes and takes back every move of a node in generation order, as perft's plain recursion
// would at its last ply, for the piece list's sake only.
template <int W, int S>
void replayInGenerationOrder(Position<W>& pos, const Move* moves, int count) {
  using B = Board<W>;
  int32_t entryList[Position<W>::N];
  std::memcpy(entryList, pos.pieceList, sizeof entryList);
  UndoRecord undo;
  // Pieces in list order as generation takes them; a piece's moves are together.
  for (int slot = 0, n = pos.pieceCount; slot < n; ++slot)
    for (int i = 0; i < count; ++i)
      if (B::from(moves[i]) == entryList[slot] && (B::flags(moves[i]) & FLAG_CASTLE) == 0 &&
          makeMoveAs<W, S>(pos, moves[i], undo))
        unmakeMove(pos, undo);
  for (int i = 0; i < count; ++i)
    if ((B::flags(moves[i]) & FLAG_CASTLE) != 0 && makeMoveAs<W, S>(pos, moves[i], undo)) unmakeMove(pos, undo);
}

// The last ply: every move is made and unmade, and each one makeMove accepts counts as a
// leaf. The moves are made by piece group (see generateMovesByGroupAs): runs of one kind
// keep the branches of generation and make predictable. The piece list is then brought to
// the order that generation order gives (see Rotation).
template <int W, int S>
[[gnu::noinline]] uint64_t countLeaves(Position<W>& pos) {
  Move moves[MOVE_LIST_CAPACITY];
  const int count = generateMovesByGroupAs<W, S>(pos, moves);
  if (count < 0) return countAccepted<W, S>(pos, moves, generateMovesAs<W, S>(pos, moves));
  // No move, no change to the list (and an empty board has no last slot to rotate through).
  if (count == 0) return 0;
  const Rotation<W> rotation(pos, moves, count);
  if (rotation.enPassant) [[unlikely]] {
    const ListOrder<W> entry(pos);
    const uint64_t total = countAccepted<W, S>(pos, moves, count);
    entry.restore(pos);
    replayInGenerationOrder<W, S>(pos, moves, count);
    return total;
  }
  int32_t entry[Position<W>::N];
  std::memcpy(entry, pos.pieceList, sizeof entry);
  uint64_t total = countAccepted<W, S>(pos, moves, rotation.firstCastle);
  rotation.write(pos, entry);
  if (rotation.firstCastle < count)
    total += countAccepted<W, S>(pos, moves + rotation.firstCastle, count - rotation.firstCastle);
  return total;
}

// The side to move alternates with the depth, so every level knows it when compiling.
template <int W, int S>
uint64_t perftFrom(int depth, Position<W>& pos) {
  if (depth == 1) return countLeaves<W, S>(pos);
  uint64_t total = 0;
  forEachLegalMoveAs<W, S>(pos, [&](Move) { total += perftFrom<W, 1 - S>(depth - 1, pos); });
  return total;
}
}  // namespace

template <int W>
uint64_t perft(int depth, Position<W>& pos) {
  if (depth <= 0) return 1;
  const int levels = depth < PERFT_MAX_DEPTH ? depth : PERFT_MAX_DEPTH;
  const uint64_t total = pos.sideToMove == WHITE ? perftFrom<W, WHITE>(levels, pos) : perftFrom<W, BLACK>(levels, pos);
  assert(positionIsConsistent(pos));
  return total;
}

template uint64_t perft<8>(int, Position<8>&);
template uint64_t perft<10>(int, Position<10>&);

}  // namespace tessark
