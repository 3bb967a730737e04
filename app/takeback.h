// The game moves that can be taken back, per engine: for each, the undo record of the move
// and the piece-list order (pieceList, pieceIndex) and cached check facts as they were just
// before the command that played it was read. Reading a move text makes the legal list,
// and a think searches, and both reorder the piece list; bringing the order back makes a
// taken-back position generate, search and print exactly as it did before.
//
// A ring of the last TAKEBACK_LIMIT moves, allocated once with the command loop: past the
// limit each new move overwrites the oldest, which can then no longer be taken back.
#pragma once

#include <cstdint>
#include <cstring>

#include "board/makemove.h"
#include "board/position.h"

namespace tessark {

constexpr int TAKEBACK_LIMIT = 1024;

template <int W>
struct GameMoves {
  static constexpr int N = Board<W>::N;
  struct Entry {
    UndoRecord undo;
    int32_t pieceList[N];
    int32_t pieceIndex[N];
    NodeFacts facts;
  };

  // The slot the next move goes into, filled with the position's order now; the move
  // becomes part of the game only through commit().
  Entry& prepare(const Position<W>& pos) {
    Entry& e = entries[next];
    std::memcpy(e.pieceList, pos.pieceList, sizeof e.pieceList);
    std::memcpy(e.pieceIndex, pos.pieceIndex, sizeof e.pieceIndex);
    e.facts = static_cast<const NodeFacts&>(pos);
    return e;
  }
  // Adds the prepared slot, its undo record filled by the move made.
  void commit() {
    next = (next + 1) % TAKEBACK_LIMIT;
    if (count < TAKEBACK_LIMIT) ++count;
  }
  void clear() { count = 0; }

  // Takes back the last move, if there is one.
  bool takeBack(Position<W>& pos) {
    if (count == 0) return false;
    next = (next + TAKEBACK_LIMIT - 1) % TAKEBACK_LIMIT;
    --count;
    const Entry& e = entries[next];
    unmakeMove(pos, e.undo);
    std::memcpy(pos.pieceList, e.pieceList, sizeof pos.pieceList);
    std::memcpy(pos.pieceIndex, e.pieceIndex, sizeof pos.pieceIndex);
    static_cast<NodeFacts&>(pos) = e.facts;
    return true;
  }

  Entry entries[TAKEBACK_LIMIT];
  int next = 0;   // the slot of the next move
  int count = 0;  // moves that can be taken back
};

}  // namespace tessark
