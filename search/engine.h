// One complete player for one board width: its position, its transposition table and
// the state of its search. The program holds one engine per width for its whole run.
// Construction is the only allocation (the 4 MiB table); every other field is fixed-size
// storage inside the record, zero unless construction sets it.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/limits.h"
#include "search/nodes.h"
#include "search/tt.h"

namespace tessark {

template <int W>
struct Engine {
  static constexpr int N = Board<W>::N;
  Position<W> position{};
  uint8_t historyCounters[2][16][N]{};
  TranspositionTable transpositionTable;
  Move rootBestMove = 0;
  uint32_t searchStartTick = 0;
  PlyRecord plyRecords[PLY_RECORD_COUNT]{};
  uint64_t nodeCount = 0;
  int32_t clockCheckCounter = 0;
  int32_t deadlineTick = 0;
  bool stopFlag = false;
  // The root move being searched, as its index in the root list of the iteration running;
  // -1 while the search stands at the root itself.
  int rootMoveIndex = -1;
  // The most nodes the search in progress may enter (limits.nodes or a skill level's cap;
  // the largest count when neither is set), held at the clock checks (see
  // scheduleNodeLimitCheck).
  uint64_t nodeLimit = UINT64_MAX;
  // While set, the clock does not stop the search ("go ponder"); cleared when the move
  // pondered on is played, the deadline from the search's start holds again.
  bool pondering = false;
  // The deepest ply a node of the search in progress has reached.
  int selDepth = 0;
  // Depth cap of the think's iteration loop: "sd" lowers it for a search, benchmarks and tests set it.
  int maxIterations = MAX_ITERATIONS;
  // Asked at every clock check when set (the game sets it while a front end's search runs,
  // and the root search's reports find their listener through pollContext): true stops the
  // search as a passed deadline does. Unset for benchmarks and tests.
  bool (*pollHook)(void* context) = nullptr;
  void* pollContext = nullptr;
  // What the next search is asked for beyond its budget and depth cap (a front end sets
  // them; the defaults ask for nothing more).
  SearchLimits limits;
  // The lines of a search of several principal variations, best first.
  PvLine pvLines[MAX_MULTI_PV]{};
  // The generator behind a skill level's choice; each choice moves it on.
  uint64_t skillRandom = 0x7E55A4C5EEDULL;

  Engine() { transpositionTable.allocate(TT_ENTRY_COUNT); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
};

}  // namespace tessark
