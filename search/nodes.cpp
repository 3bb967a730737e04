#include "search/nodes.h"

#include "search/clock.h"
#include "search/engine.h"

namespace tessark {

namespace {

// The clock check, every CLOCK_CHECK_INTERVAL entries: out of line, so that the path
// every node takes stays short.
template <int W>
[[gnu::noinline, gnu::cold]] bool checkClock(Engine<W>& engine) {
  engine.clockCheckCounter = 0;
  // The node limit: the entry past it is refused and not counted.
  if (engine.nodeCount > engine.nodeLimit) {
    --engine.nodeCount;
    engine.stopFlag = true;
    return false;
  }
  scheduleNodeLimitCheck(engine);
  if (engine.pollHook != nullptr && engine.pollHook(engine.pollContext)) {
    engine.stopFlag = true;
    return false;
  }
  // The signed difference stays right across the wrap of the 32-bit tick counter.
  if (engine.pondering || int32_t(tickCount() - uint32_t(engine.deadlineTick)) < 0) return true;
  engine.stopFlag = true;
  return false;
}

}  // namespace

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
  ++engine.nodeCount;
  if (++engine.clockCheckCounter < CLOCK_CHECK_INTERVAL) [[likely]]
    return true;
  return checkClock(engine);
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

template <int W>
void scheduleNodeLimitCheck(Engine<W>& engine) {
  // Entries until the one past the limit; when that comes before the next clock check,
  // the check is brought forward to it.
  if (engine.nodeLimit >= UINT64_MAX - CLOCK_CHECK_INTERVAL) return;
  const uint64_t left = engine.nodeLimit + 1 > engine.nodeCount ? engine.nodeLimit + 1 - engine.nodeCount : 1;
  const int32_t due = int32_t(CLOCK_CHECK_INTERVAL) - engine.clockCheckCounter;
  if (left < uint64_t(due)) engine.clockCheckCounter = int32_t(CLOCK_CHECK_INTERVAL - left);
}

template bool enterNode<8>(Engine<8>&, int);
template void scheduleNodeLimitCheck<8>(Engine<8>&);
template void scheduleNodeLimitCheck<10>(Engine<10>&);
template bool enterNode<10>(Engine<10>&, int);
template void updatePv<8>(Engine<8>&, int, Move);
template void updatePv<10>(Engine<10>&, int, Move);

}  // namespace tessark
