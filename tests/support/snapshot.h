// Position equality: a snapshot of a position, compared later with the position as it
// stands, for everything that must leave a position as it found it (refused and unmade
// moves, perft, the exchange evaluation).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"

namespace tessark::test {

// Every field of a position except the check state and the slider lines, which only cache
// what the board implies. The piece list counts as a set of squares: unmake may hand the
// squares back in another order, and with it another pieceIndex, so matches() checks
// instead that pieceIndex and the list agree with each other and with the board.
// pieceList keeps the order as taken, for a test that needs the order too.
template <int W>
struct Snapshot {
  static constexpr int N = Board<W>::N;
  uint64_t hash;
  PieceCode board[N];
  int32_t pieceCount;
  int32_t pieceList[N] = {};  // as listed; the slots past pieceCount 0
  bool listed[N] = {};        // the squares in the list
  int32_t material, pieceMaterial, kingSquare[2], epSquare, historyCount;
  uint8_t sideToMove, halfmoveClock, castlingRights[2];
  std::vector<uint64_t> history;  // the first historyCount entries

  explicit Snapshot(const Position<W>& pos)
      : hash(pos.hash),
        pieceCount(pos.pieceCount),
        material(pos.material),
        pieceMaterial(pos.pieceMaterial),
        kingSquare{pos.kingSquare[0], pos.kingSquare[1]},
        epSquare(pos.epSquare),
        historyCount(pos.historyCount),
        sideToMove(pos.sideToMove),
        halfmoveClock(pos.halfmoveClock),
        castlingRights{pos.castlingRights[0], pos.castlingRights[1]},
        history(pos.history, pos.history + std::clamp(pos.historyCount, 0, HISTORY_CAPACITY)) {
    std::memcpy(board, pos.board, sizeof board);
    const int count = std::clamp(pos.pieceCount, 0, N);
    std::copy(pos.pieceList, pos.pieceList + count, pieceList);
    for (int i = 0; i < count; ++i)
      if (pieceList[i] >= 0 && pieceList[i] < N) listed[pieceList[i]] = true;
  }

  // Success when `pos` holds the same fields, otherwise a failure naming those that differ.
  // Allocates nothing when they agree, so that it can run after every move of long games.
  testing::AssertionResult matches(const Position<W>& pos) const {
    std::string differ;
    if (pos.hash != hash) differ += " hash";
    if (std::memcmp(pos.board, board, sizeof board) != 0) differ += " board";
    if (pos.pieceCount != pieceCount)
      differ += " pieceCount";
    else
      differ += pieceListDifference(pos);
    if (pos.material != material || pos.pieceMaterial != pieceMaterial) differ += " material";
    if (pos.kingSquare[0] != kingSquare[0] || pos.kingSquare[1] != kingSquare[1]) differ += " kingSquare";
    if (pos.castlingRights[0] != castlingRights[0] || pos.castlingRights[1] != castlingRights[1])
      differ += " castlingRights";
    if (pos.epSquare != epSquare) differ += " epSquare";
    if (pos.halfmoveClock != halfmoveClock) differ += " halfmoveClock";
    if (pos.sideToMove != sideToMove) differ += " sideToMove";
    if (pos.historyCount != historyCount || !std::equal(history.begin(), history.end(), pos.history))
      differ += " history";
    if (differ.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the position differs in" << differ;
  }

 private:
  // With the counts equal: "" when the list holds the snapshot's squares, each found
  // through pieceIndex at its slot (so no square twice), and each occupied square is listed
  // where pieceIndex says.
  const char* pieceListDifference(const Position<W>& pos) const {
    const int count = std::clamp(pieceCount, 0, N);
    for (int i = 0; i < count; ++i) {
      const int s = pos.pieceList[i];
      if (s < 0 || s >= N || !listed[s]) return " pieceList";
      if (pos.pieceIndex[s] != i) return " pieceIndex";
    }
    for (int s = 0; s < N; ++s) {
      if (pos.board[s] == 0) continue;
      const int i = pos.pieceIndex[s];
      if (i < 0 || i >= count || pos.pieceList[i] != s) return " pieceIndex";
    }
    return "";
  }
};

}  // namespace tessark::test
