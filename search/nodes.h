// Node accounting and the per-ply records: every node starts with enterNode, which
// clears the node's PV row, its reduction flag and its grandchildren's killers, counts
// the node, and every CLOCK_CHECK_INTERVAL entries reads the clock and raises stopFlag
// once the deadline has passed or the engine's poll hook asks to stop; after that it
// refuses every node. The PV table is triangular: row p holds the best line from ply p
// on, starting at index p.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace tessark {

constexpr int PV_LENGTH = 122;
constexpr int PLY_RECORD_COUNT = 124;
constexpr int CLOCK_CHECK_INTERVAL = 1000;
// The deepest iteration a think runs.
constexpr int MAX_ITERATIONS = 59;

struct PlyRecord {
  Move mateKiller;
  Move killers[2];
  Move pv[PV_LENGTH];
  bool reduced;
};

template <int W>
struct Engine;

template <int W>
bool enterNode(Engine<W>& engine, int ply);

template <int W>
void updatePv(Engine<W>& engine, int ply, Move move);

}  // namespace tessark
