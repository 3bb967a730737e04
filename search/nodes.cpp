#include "search/nodes.h"

#include "search/clock.h"
#include "search/engine.h"

namespace tessark {

template <int W>
bool enterNode(Engine<W>& engine, int ply) {
  // Once stopped, every node gives up at once. Between two clock readings a node would
  // otherwise run: its re-searches, fed the fail highs that stopped children report, made
  // the unwinding of a deep iteration grow with its depth (seconds past a 90 ms budget in
  // a mating line). Nothing a stopped search computes is used.
  if (engine.stopFlag) return false;
  engine.plyRecords[ply].pv[ply] = 0;
  engine.plyRecords[ply].reduced = false;
  PlyRecord& grandchild = engine.plyRecords[ply + 2];
  grandchild.mateKiller = grandchild.killers[0] = grandchild.killers[1] = 0;
  if (ply > engine.selDepth) engine.selDepth = ply;
  // The node limit holds at every node, so that a skill level's few hundred nodes are
  // the same few hundred whatever the clock checks before it counted.
  if (engine.nodeCount >= engine.nodeLimit) [[unlikely]] {
    engine.stopFlag = true;
    return false;
  }
  ++engine.nodeCount;
  if (++engine.clockCheckCounter < CLOCK_CHECK_INTERVAL) return true;
  engine.clockCheckCounter = 0;
  if (engine.pollHook != nullptr && engine.pollHook(engine.pollContext)) {
    engine.stopFlag = true;
    return false;
  }
  // The signed difference stays right across the wrap of the 32-bit tick counter.
  if (engine.pondering || int32_t(tickCount() - uint32_t(engine.deadlineTick)) < 0) return true;
  engine.stopFlag = true;
  return false;
}

template <int W>
void updatePv(Engine<W>& engine, int ply, Move move) {
  Move* row = engine.plyRecords[ply].pv;
  const Move* child = engine.plyRecords[ply + 1].pv;
  row[ply] = move;
  for (int j = ply + 1; j < PV_LENGTH; ++j) {
    row[j] = child[j];
    if (child[j] == 0) break;
  }
}

template bool enterNode<8>(Engine<8>&, int);
template bool enterNode<10>(Engine<10>&, int);
template void updatePv<8>(Engine<8>&, int, Move);
template void updatePv<10>(Engine<10>&, int, Move);

}  // namespace tessark
