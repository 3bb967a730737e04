// The game moves that can be taken back, per engine: for each, the undo record of the move
// and the piece-list order (pieceList, pieceIndex) and cached check facts as they were just
// before the command that played it was read. Reading a move text makes the legal list,
// and a think searches, and both reorder the piece list; bringing the order back makes a
// taken-back position generate, search and print exactly as it did before.
//
// A ring of the last TAKEBACK_LIMIT moves, allocated once with the command loop: past the
// limit each new move overwrites the oldest, which can then no longer be taken back.
#pragma once

#include "board/makemove.h"
#include "board/ordersnapshot.h"
#include "board/position.h"

namespace tessark {

constexpr int TAKEBACK_LIMIT = 1024;

template <int W>
struct GameMoves {
  struct Entry {
    UndoRecord undo;
    OrderSnapshot<W> order;
  };

  // The slot the next move goes into, filled with the position's order now; the move
  // becomes part of the game only through commit().
  Entry& prepare(const Position<W>& pos) {
    Entry& e = entries[next];
    e.order.save(pos);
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
    e.order.restore(pos);
    return true;
  }

  Entry entries[TAKEBACK_LIMIT];
  int next = 0;   // the slot of the next move
  int count = 0;  // moves that can be taken back
};

}  // namespace tessark
