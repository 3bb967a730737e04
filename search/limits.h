// What a search is asked for: its time budget and depth, and beyond them a node count, a
// mate to prove, the root moves it may play, the number of principal variations it
// reports, and a playing strength below the engine's own. The front end fills them before
// a search; the search only reads them. At their defaults (nothing set) the search is the
// engine's one search, node for node.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/nodes.h"

namespace tessark {

// The most principal variations one search reports.
constexpr int MAX_MULTI_PV = 256;
// Full strength: no node limit and no choice among weaker moves.
constexpr int SKILL_LEVEL_MAX = 20;

// What a search may spend and what it is asked for. Every limit is optional; a search ends
// at the first one reached, or when its listener stops it.
struct SearchLimits {
  // Milliseconds from the start for every iteration after the first, which ends at the
  // later of this and FIRST_ITERATION_FLOOR.
  int32_t budget = INT32_MAX;
  int depth = 0;  // the deepest iteration (0: the engine's own cap)
  // The clock stops nothing until the move pondered on is played (Game::ponderHit); the
  // budget counts from the search's start all the same.
  bool ponder = false;
  // Enter at most this many nodes; 0 for no limit.
  uint64_t nodes = 0;
  // Stop once an iteration proves a mate in this many moves or fewer; 0 for no limit.
  int mateMoves = 0;
  // The best this many root moves each get their own line (1 .. MAX_MULTI_PV).
  int multiPv = 1;
  // 0 .. SKILL_LEVEL_MAX; below the maximum the search plays weaker (search/skill.h).
  int skillLevel = SKILL_LEVEL_MAX;
  // The root moves the search may choose from; all legal moves when the count is 0.
  int searchMoveCount = 0;
  Move searchMoves[MOVE_LIST_CAPACITY] = {};
};

// One principal variation of a search of several: the root move first, 0 after the last
// move unless the line is full.
struct PvLine {
  int depth;  // the iteration that found it; 0 while the line has none
  int score;
  Move moves[PV_LENGTH];
};

}  // namespace tessark
