// The piece-list order and the cached check facts of a position, saved and put back as one
// value. Making and taking back moves (a legal list, a search, move text being matched)
// leaves the board as it was but the piece list in another order, and that order decides
// the order of generation and with it every later search; whatever must leave a position
// exactly as it found it saves this first and restores it afterwards.
#pragma once

#include <cstdint>
#include <cstring>

#include "board/position.h"

namespace tessark {

template <int W>
struct OrderSnapshot {
  static constexpr int N = Board<W>::N;
  int32_t pieceList[N];
  int32_t pieceIndex[N];
  NodeFacts facts;

  void save(const Position<W>& pos) {
    std::memcpy(pieceList, pos.pieceList, sizeof pieceList);
    std::memcpy(pieceIndex, pos.pieceIndex, sizeof pieceIndex);
    facts = pos;
  }
  // Only for the position it was saved from, with the same pieces on the same squares.
  void restore(Position<W>& pos) const {
    std::memcpy(pos.pieceList, pieceList, sizeof pieceList);
    std::memcpy(pos.pieceIndex, pieceIndex, sizeof pieceIndex);
    static_cast<NodeFacts&>(pos) = facts;
  }
};

}  // namespace tessark
