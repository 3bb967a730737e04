// Finds the multipliers of the 64-square board's slider attack tables (board/sliderattacks.cpp)
// and prints them as the two arrays that file holds. For each square and each of the two
// kinds of line (diagonals, then files and ranks), it draws sparse random numbers from a
// fixed generator until one maps every pattern of blockers onto an index of the square's
// table where no pattern with other attacks lands; the same run prints the same numbers.
//
//   g++ -O2 -std=c++20 -o find-multipliers tools/dev/find-multipliers.cpp && ./find-multipliers
//
// It depends on nothing of the engine: squares are file + 8 * row, as there.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

uint64_t state = 0x9E3779B97F4A7C15ull;

uint64_t nextRandom() {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 2685821657736338717ull;
}

// Few bits set: such numbers are far more often good multipliers.
uint64_t sparseRandom() { return nextRandom() & nextRandom() & nextRandom(); }

// The squares a slider on `square` attacks over `occupied`; with `blockersOnly`, the squares
// of its rays but the last of each (the mask).
uint64_t attacks(int square, uint64_t occupied, bool diagonal, bool blockersOnly) {
  static constexpr int DIAGONAL_STEPS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  static constexpr int LINE_STEPS[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  const auto inside = [](int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; };
  uint64_t set = 0;
  for (const auto& step : diagonal ? DIAGONAL_STEPS : LINE_STEPS) {
    const int dx = step[0], dy = step[1];
    for (int x = square % 8 + dx, y = square / 8 + dy; inside(x, y); x += dx, y += dy) {
      if (blockersOnly && !inside(x + dx, y + dy)) break;
      set |= uint64_t(1) << (x + 8 * y);
      if ((occupied >> (x + 8 * y)) & 1) break;
    }
  }
  return set;
}

uint64_t findMultiplier(int square, bool diagonal) {
  const uint64_t mask = attacks(square, 0, diagonal, true);
  const int bits = std::popcount(mask);
  std::vector<uint64_t> patterns, targets;
  uint64_t occupied = 0;
  do {
    patterns.push_back(occupied);
    targets.push_back(attacks(square, occupied, diagonal, false));
    occupied = (occupied - mask) & mask;
  } while (occupied != 0);
  // An entry belongs to the current try when its stamp says so.
  std::vector<uint64_t> entry(size_t(1) << bits);
  std::vector<int> stamp(size_t(1) << bits, 0);
  for (int attempt = 1;; ++attempt) {
    const uint64_t multiplier = sparseRandom();
    if (std::popcount((mask * multiplier) >> 56) < 6) continue;
    bool good = true;
    for (size_t i = 0; i < patterns.size() && good; ++i) {
      const uint64_t index = (patterns[i] * multiplier) >> (64 - bits);
      if (stamp[index] != attempt) {
        stamp[index] = attempt;
        entry[index] = targets[i];
      } else if (entry[index] != targets[i]) {
        good = false;
      }
    }
    if (good) return multiplier;
  }
}

}  // namespace

int main() {
  for (const bool diagonal : {true, false}) {
    std::printf("constexpr uint64_t %s_MULTIPLIERS[64] = {\n", diagonal ? "DIAGONAL" : "LINE");
    for (int square = 0; square < 64; ++square)
      std::printf("%s0x%016llxull,%s", square % 4 == 0 ? "    " : " ",
                  static_cast<unsigned long long>(findMultiplier(square, diagonal)), square % 4 == 3 ? "\n" : "");
    std::printf("};\n");
  }
  return 0;
}
