// Playing below full strength. A level below SKILL_LEVEL_MAX does two things: it caps the
// search at a node count that grows by a third from one level to the next (from iteration
// 2 on), and it searches SKILL_LINES principal variations and plays one of those whose
// score lies within a margin of the best, drawn from a seeded generator. Level 0 looks at
// 1,000 nodes and takes any of the four best moves up to a pawn worse than the best; level
// 19 looks at about 237,000 nodes and allows 5 centipawns. The levels' strength is
// measured (README), and UCI_Elo picks the level whose measured rating is nearest.
#pragma once

#include <cstdint>

#include "search/limits.h"

namespace tessark {

constexpr int SKILL_LINES = 4;
constexpr uint64_t SKILL_BASE_NODES = 1000;
constexpr int SKILL_MARGIN_STEP = 5;  // centipawns of margin per level below the maximum

constexpr bool skillLimited(int level) { return level < SKILL_LEVEL_MAX; }

// The node cap of a level; 0 (none) at full strength.
constexpr uint64_t skillNodeLimit(int level) {
  if (!skillLimited(level)) return 0;
  uint64_t nodes = SKILL_BASE_NODES;
  for (int l = 0; l < level; ++l) nodes = nodes * 4 / 3;
  return nodes;
}

// How much worse than the best a move a level may play, in centipawns.
constexpr int skillMargin(int level) { return skillLimited(level) ? SKILL_MARGIN_STEP * (SKILL_LEVEL_MAX - level) : 0; }

// One step of the generator (splitmix64): the state moves on and the result is well mixed.
constexpr uint64_t nextSkillRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The line a level plays among lines[0 .. count), the best first: one of those within the
// level's margin of lines[0], each as likely as the others.
inline int pickSkillLine(const PvLine* lines, int count, int level, uint64_t& random) {
  if (count <= 1 || !skillLimited(level)) return 0;
  const int floor = lines[0].score - skillMargin(level);
  int candidates = 1;
  while (candidates < count && lines[candidates].moves[0] != 0 && lines[candidates].score >= floor) ++candidates;
  return int(nextSkillRandom(random) % uint64_t(candidates));
}

// The rating of each level, 0 to SKILL_LEVEL_MAX, on a scale where Sjaak II at 0.1 s a
// move is SKILL_ANCHOR_ELO: the least-squares line through the levels measured in games
// against Sjaak II at 0.1 s and at 0.001 s a move (docs/uci.md, "Playing strength"), 56.9
// points a level.
constexpr int SKILL_ANCHOR_ELO = 2000;
constexpr int SKILL_LEVEL_ELO[SKILL_LEVEL_MAX + 1] = {
    932,  989,  1046, 1103, 1159, 1216, 1273, 1330, 1387, 1444, 1501,
    1558, 1615, 1672, 1729, 1786, 1843, 1900, 1957, 2014, 2071,
};

// The level whose measured rating is nearest to `elo` (the lower one at a tie).
constexpr int levelForElo(int elo) {
  int best = 0;
  for (int level = 1; level <= SKILL_LEVEL_MAX; ++level) {
    const int d = SKILL_LEVEL_ELO[level] - elo, b = SKILL_LEVEL_ELO[best] - elo;
    if ((d < 0 ? -d : d) < (b < 0 ? -b : b)) best = level;
  }
  return best;
}

}  // namespace tessark
