// The legal move list (generated moves that makeMove accepts, in generation order), the
// root move records built from it, and perft, which makes and unmakes every move of the
// legal tree down to its leaves.
#pragma once

#include <cstdint>

#include "board/engine.h"
#include "board/types.h"

namespace tessark {

struct RootMove {
  Move move;
  uint64_t subtreeNodes;
  int32_t searchScore;
};

template <int W>
int legalMoves(Engine<W>& engine, Move* out);

template <int W>
int fillRootMoves(Engine<W>& engine, RootMove* list);

// Deeper requests are counted to this depth: each level keeps a move buffer on the stack,
// and no tree this deep could be counted in any case.
constexpr int PERFT_MAX_DEPTH = 1000;

// Counts the leaves of the legal move tree of `depth`, making and unmaking every move. The
// position is left exactly as it was, the order of its piece list included.
template <int W>
uint64_t perft(int depth, Engine<W>& engine);

}  // namespace tessark
