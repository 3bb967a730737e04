// Finds the multipliers of the slider attack tables (board/sliderattacks.cpp) and prints
// them as the arrays that file holds. For each board width, each square and each group of
// rays the tables look up at once (the diagonals, then the file and the rank together), it
// draws sparse random numbers from a fixed generator until one maps every pattern of
// blockers onto an index of the square's table where no pattern with other attacks lands;
// the same run prints the same numbers. On the 10-wide board a set of squares takes two 64-bit words, and the
// index comes from both: each masked word times a number of its own, the products combined
// by exclusive or.
//
//   g++ -O2 -std=c++20 -o find-multipliers tools/dev/find-multipliers.cpp && ./find-multipliers
//
// It depends on nothing of the engine: squares are file + W * row, as there.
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

// A set of up to 128 squares as two words.
struct Set {
  uint64_t low = 0, high = 0;
  void add(int square) { (square < 64 ? low : high) |= uint64_t(1) << (square & 63); }
  bool has(int square) const { return (((square < 64 ? low : high) >> (square & 63)) & 1) != 0; }
  bool operator!=(const Set& other) const { return low != other.low || high != other.high; }
};

// The directions as the engine numbers them (dx, dy): 0-3 diagonal, 4, 5 along the file,
// 6, 7 along the rank.
constexpr int STEPS[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};

// The squares a slider on `square` attacks along the directions of `group` (bit d for
// direction d) over `occupied`; with `blockersOnly`, the squares of its rays but the last of
// each (the mask).
Set attacks(int width, int square, Set occupied, unsigned group, bool blockersOnly) {
  const auto inside = [width](int x, int y) { return x >= 0 && x < width && y >= 0 && y < 8; };
  Set set;
  for (int d = 0; d < 8; ++d) {
    if (((group >> d) & 1) == 0) continue;
    const int dx = STEPS[d][0], dy = STEPS[d][1];
    for (int x = square % width + dx, y = square / width + dy; inside(x, y); x += dx, y += dy) {
      if (blockersOnly && !inside(x + dx, y + dy)) break;
      set.add(x + width * y);
      if (occupied.has(x + width * y)) break;
    }
  }
  return set;
}

struct Multipliers {
  uint64_t low, high;
};

uint64_t indexOf(Set pattern, Multipliers m, int bits) {
  return (pattern.low * m.low ^ pattern.high * m.high) >> (64 - bits);
}

Multipliers findMultipliers(int width, int square, unsigned group) {
  const Set mask = attacks(width, square, Set{}, group, true);
  const int bits = std::popcount(mask.low) + std::popcount(mask.high);
  std::vector<Set> patterns, targets;
  // Every subset of the mask, by the carry-rippler walk over both words.
  for (uint64_t high = 0;;) {
    for (uint64_t low = 0;;) {
      patterns.push_back({low, high});
      targets.push_back(attacks(width, square, {low, high}, group, false));
      low = (low - mask.low) & mask.low;
      if (low == 0) break;
    }
    high = (high - mask.high) & mask.high;
    if (high == 0) break;
  }
  // An entry belongs to the current try when its stamp says so.
  std::vector<Set> entry(size_t(1) << bits);
  std::vector<int> stamp(size_t(1) << bits, 0);
  for (int attempt = 1;; ++attempt) {
    // One word: the same draws as ever. Two: the high word's number only where it counts.
    const Multipliers m = {sparseRandom(), mask.high != 0 ? sparseRandom() : 0};
    if (std::popcount(indexOf(mask, m, 8)) < 6) continue;
    bool good = true;
    for (size_t i = 0; i < patterns.size() && good; ++i) {
      const uint64_t index = indexOf(patterns[i], m, bits);
      if (stamp[index] != attempt) {
        stamp[index] = attempt;
        entry[index] = targets[i];
      } else if (entry[index] != targets[i]) {
        good = false;
      }
    }
    if (good) return m;
  }
}

void print(int width, const char* name, unsigned group) {
  const int squares = 8 * width;
  if (width == 8) {
    std::printf("constexpr uint64_t %s_MULTIPLIERS[64] = {\n", name);
    for (int square = 0; square < squares; ++square)
      std::printf("%s0x%016llxull,%s", square % 4 == 0 ? "    " : " ",
                  static_cast<unsigned long long>(findMultipliers(width, square, group).low),
                  square % 4 == 3 ? "\n" : "");
  } else {
    std::printf("constexpr uint64_t %s_MULTIPLIERS_%d[%d][2] = {\n", name, width, squares);
    for (int square = 0; square < squares; ++square) {
      const Multipliers m = findMultipliers(width, square, group);
      std::printf("%s{0x%016llxull, 0x%016llxull},%s", square % 2 == 0 ? "    " : " ",
                  static_cast<unsigned long long>(m.low), static_cast<unsigned long long>(m.high),
                  square % 2 == 1 ? "\n" : "");
    }
  }
  std::printf("};\n");
}

}  // namespace

int main() {
  print(8, "DIAGONAL", 0x0F);
  print(8, "LINE", 0xF0);
  print(10, "DIAGONAL", 0x0F);
  print(10, "LINE", 0xF0);
  return 0;
}
