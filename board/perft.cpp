#include "board/perft.h"

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"

namespace tessark {

namespace {
// Calls visit(move) for each of moves[0 .. count) that makeMove accepts, while that move
// stands on the board, and takes it back afterwards. S is the side to move.
template <int W, int S, class Visit>
inline void forEachAccepted(Position<W>& pos, const Move* moves, int count, Visit&& visit) {
  UndoRecord undo;
  for (int i = 0; i < count; ++i) {
    if (!makeMoveAs<W, S>(pos, moves[i], undo)) continue;
    visit(moves[i]);
    unmakeMove(pos, undo);
  }
}

// The same for every generated move. Each call keeps its own move buffer and undo record.
template <int W, int S, class Visit>
inline void forEachLegalMoveAs(Engine<W>& engine, Visit&& visit) {
  Move moves[MOVE_LIST_CAPACITY];
  const int count = generateMovesAs<W, S>(engine, moves);
  forEachAccepted<W, S>(engine.position, moves, count, visit);
}

template <int W, class Visit>
inline void forEachLegalMove(Engine<W>& engine, Visit&& visit) {
  if (engine.position.sideToMove == WHITE)
    forEachLegalMoveAs<W, WHITE>(engine, visit);
  else
    forEachLegalMoveAs<W, BLACK>(engine, visit);
}

// Making and unmaking moves reorders the piece list (see makeMove); nothing else about the
// position depends on the order the moves were made in. Perft puts the list back as it found
// it, so that counting leaves no trace on the order in which a later search generates moves.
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

// The last ply: every move is made and unmade, and each one makeMove accepts counts as a
// leaf. The moves are made by piece group (see generateMovesByGroupAs), and the piece list
// is put back afterwards: siblings then generate from lists in much the same order, which
// keeps the branches of generation predictable from one to the next.
template <int W, int S>
[[gnu::noinline]] uint64_t countLeaves(Engine<W>& engine) {
  Position<W>& pos = engine.position;
  const ListOrder<W> order(pos);
  Move moves[MOVE_LIST_CAPACITY];
  int count = generateMovesByGroupAs<W, S>(engine, moves);
  if (count < 0) count = generateMovesAs<W, S>(engine, moves);
  const uint64_t total = countAccepted<W, S>(pos, moves, count);
  order.restore(pos);
  return total;
}

// The side to move alternates with the depth, so every level knows it when compiling.
template <int W, int S>
uint64_t perftFrom(int depth, Engine<W>& engine) {
  if (depth == 1) return countLeaves<W, S>(engine);
  uint64_t total = 0;
  forEachLegalMoveAs<W, S>(engine, [&](Move) { total += perftFrom<W, 1 - S>(depth - 1, engine); });
  return total;
}
}  // namespace

template <int W>
int legalMoves(Engine<W>& engine, Move* out) {
  int legal = 0;
  forEachLegalMove(engine, [&](Move move) { out[legal++] = move; });
  return legal;
}

template <int W>
int fillRootMoves(Engine<W>& engine, RootMove* list) {
  Move moves[MOVE_LIST_CAPACITY];
  const int count = legalMoves(engine, moves);
  for (int i = 0; i < count; ++i) list[i] = {moves[i], 0, -SCORE_INFINITE};
  return count;
}

template <int W>
uint64_t perft(int depth, Engine<W>& engine) {
  if (depth <= 0) return 1;
  const int levels = depth < PERFT_MAX_DEPTH ? depth : PERFT_MAX_DEPTH;
  const ListOrder<W> order(engine.position);
  const uint64_t total = engine.position.sideToMove == WHITE ? perftFrom<W, WHITE>(levels, engine)
                                                             : perftFrom<W, BLACK>(levels, engine);
  order.restore(engine.position);
  return total;
}

template int legalMoves<8>(Engine<8>&, Move*);
template int legalMoves<10>(Engine<10>&, Move*);
template int fillRootMoves<8>(Engine<8>&, RootMove*);
template int fillRootMoves<10>(Engine<10>&, RootMove*);
template uint64_t perft<8>(int, Engine<8>&);
template uint64_t perft<10>(int, Engine<10>&);

}  // namespace tessark
