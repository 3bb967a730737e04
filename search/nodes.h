// Node accounting and the per-ply records: every node starts with enterNode, which
// clears the node's PV row, its reduction flag and its grandchildren's killers, counts
// the node, and every CLOCK_CHECK_INTERVAL entries (sooner when a node limit is near)
// raises stopFlag past the node limit, or reads the clock and raises it once the deadline
// has passed or the engine's poll hook asks to stop; after that it refuses every node. It also keeps the deepest ply
// reached. The PV table is triangular: row p holds the best line from ply p on, starting at index p.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace tessark {

// Nodes run at plies 0 .. PV_LENGTH - 1: the quiescence search refuses any deeper ply and
// the full-width search hands its nodes from ply PV_LENGTH - 1 on to it. A PV row thus has
// one entry per ply a node can run at, and the longest line the engine reports has
// PV_LENGTH moves.
constexpr int PV_LENGTH = 122;
// Two records more than PV rows: a node at ply p clears the killers of ply p + 2.
constexpr int PLY_RECORD_COUNT = PV_LENGTH + 2;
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

// Brings the next clock check forward to the node entry past engine.nodeLimit when that
// comes first, so that the limit holds to the node without a test at every node. Called
// by enterNode at each clock check and by whoever sets the limit during a search.
template <int W>
void scheduleNodeLimitCheck(Engine<W>& engine);

}  // namespace tessark
