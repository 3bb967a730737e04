#include "board/movetables.h"

#include <cstring>
#include <initializer_list>

#include "board/geometry.h"

namespace tessark {

namespace {

constexpr int8_t R = 127;  // ray marker / end marker

#define KNIGHT_LEAPS -1, 2, -1, -2, -2, 1, -2, -1, 1, 2, 1, -2, 2, 1, 2, -1
#define BISHOP_RAYS R, 1, 1, 1, R, 3, 1, -1, R, 3, -1, 1, R, 3, -1, -1
#define ROOK_RAYS R, 1, 0, 1, R, 3, 0, -1, R, 3, -1, 0, R, 3, 1, 0

constexpr int8_t knightDescriptor[] = {KNIGHT_LEAPS, R, R};
constexpr int8_t bishopDescriptor[] = {BISHOP_RAYS, R, R};
constexpr int8_t rookDescriptor[] = {ROOK_RAYS, R, R};
constexpr int8_t queenDescriptor[] = {R, 1, 1, 1, R, 3, 1,  -1, R, 3, -1, -1, R, 3,  -1, 1, R,
                                      3, 0, 1, R, 3, 0, -1, R,  3, 1, 0,  R,  3, -1, 0,  R, R};
constexpr int8_t kingDescriptor[] = {-1, -1, 0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0, R, R};
// Rays after leaps carry the later-ray marker 3 throughout.
constexpr int8_t archbishopDescriptor[] = {KNIGHT_LEAPS, R, 3, 1, 1, R, 3, 1, -1, R, 3, -1, 1, R, 3, -1, -1, R, R};
constexpr int8_t chancellorDescriptor[] = {KNIGHT_LEAPS, R, 3, 0, 1, R, 3, 0, -1, R, 3, -1, 0, R, 3, 1, 0, R, R};

#undef KNIGHT_LEAPS
#undef BISHOP_RAYS
#undef ROOK_RAYS

}  // namespace

const int8_t* const MOVE_DESCRIPTORS[9] = {
    nullptr,
    nullptr,
    knightDescriptor,
    bishopDescriptor,
    rookDescriptor,
    archbishopDescriptor,
    chancellorDescriptor,
    queenDescriptor,
    kingDescriptor,
};

// Builds each row from its groups: the leaps that land on the board (one square each)
// and the rays with at least one square on the board, in descriptor order.
template <int W>
void buildMoveTable(MoveTable<W>& table, const int8_t* descriptor) {
  constexpr int N = Board<W>::N;
  for (int s = 0; s < N; ++s) {
    const SquareCoord c = geometry<W>.squareCoords[s];
    int squares[N];  // the list of s, in walk order
    int groupOf[N];  // group number of each list entry
    int groupStart[N + 1];
    int count = 0, groups = 0;
    bool lastIsLeap = false, firstIsLeap = false;
    for (const int8_t* d = descriptor; !(d[0] == R && d[1] == R);) {
      const bool ray = d[0] == R;
      if (ray) d += 2;
      const int dx = d[0], dy = d[1];
      d += 2;
      const int before = count;
      for (int x = c.file + dx, y = c.row + dy; x >= 0 && x < W && y >= 0 && y < 8; x += dx, y += dy) {
        squares[count] = x + W * y;
        groupOf[count] = groups;
        ++count;
        if (!ray) break;
      }
      if (count > before) {
        if (groups == 0) firstIsLeap = !ray;
        groupStart[groups++] = before;
        lastIsLeap = !ray;
      }
    }
    groupStart[groups] = count;
    const int end = lastIsLeap ? -2 : -1;
    MoveLink* row = table.entry[s];
    // The head's skip is never read; it is set as the linking pass leaves it, the first
    // target after the head's own group (the head stands in front of the first group).
    int headSkip = -1;
    if (firstIsLeap)
      headSkip = squares[0];
    else if (groups > 1)
      headSkip = squares[groupStart[1]];
    row[s] = {count > 0 ? squares[0] : end, headSkip};
    for (int i = 0; i < count; ++i) {
      const int nextGroup = groupOf[i] + 1;
      row[squares[i]].next = i + 1 < count ? squares[i + 1] : end;
      row[squares[i]].skip = nextGroup < groups ? squares[groupStart[nextGroup]] : end;
    }
  }
}

namespace {

// A group ends at the square whose next link is also its skip link.
template <int W>
void buildWalkList(const MoveTable<W>& table, WalkList<W>& list) {
  for (int s = 0; s < Board<W>::N; ++s) {
    uint8_t* out = list.data[s];
    int used = 0, lengthAt = -1;
    for (int t = table.entry[s][s].next; t >= 0; t = table.entry[s][t].next) {
      if (lengthAt < 0) {
        lengthAt = used++;
        out[lengthAt] = 0;
      }
      out[used++] = uint8_t(t);
      ++out[lengthAt];
      if (table.entry[s][t].next == table.entry[s][t].skip) lengthAt = -1;
    }
    out[used] = 0;
  }
}

}  // namespace

template <int W>
void buildMoveTables() {
  std::memset(moveTables<W>, 0xFF, sizeof moveTables<W>);
  for (int kind = KNIGHT; kind <= KING; ++kind) {
    buildMoveTable<W>(moveTables<W>[kind], MOVE_DESCRIPTORS[kind]);
    buildWalkList<W>(moveTables<W>[kind], walkLists<W>[kind]);
  }
  for (int s = 0; s < Board<W>::N; ++s) {
    knightLeaps<W>.targets[s] = 0;
    for (const int t : walkLeaps<W>(KNIGHT, s)) knightLeaps<W>.targets[s] |= squareBit<W>(t);
  }
}

template void buildMoveTable<8>(MoveTable<8>&, const int8_t*);
template void buildMoveTable<10>(MoveTable<10>&, const int8_t*);
template void buildMoveTables<8>();
template void buildMoveTables<10>();

}  // namespace tessark
