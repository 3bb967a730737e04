// Piece movement tables. For every kind but the pawn and every from-square, the targets
// on an empty board form a list threaded through an N x N array: `next` is the following
// target, `skip` the first target of the following leap or ray. A reader follows `next`
// past empty squares and `skip` at an occupied one, so a single loop walks any piece.
// Negative links end the list (-2 after a leap group, -1 after a ray).
#pragma once

#include <cstdint>

#include "board/types.h"

namespace tessark {

struct MoveLink {
  int32_t next;
  int32_t skip;
};

template <int W>
struct MoveTable {
  static constexpr int N = Board<W>::N;
  MoveLink entry[N][N];
};

// Indexed by kind; kinds 0 (empty) and 1 (pawn) are unused.
template <int W>
inline MoveTable<W> moveTables[9];

// The same lists laid out flat for the hot loops, which then read the next square from an
// address known in advance instead of from the previous link: for each from-square, the
// groups (a leap, or a ray in order of distance) in walk order, each as its length followed
// by its squares, and a 0 length at the end. Built from the tables, so the order is theirs.
constexpr int WALK_LIST_SIZE = 64;

template <int W>
struct WalkList {
  static constexpr int N = Board<W>::N;
  uint8_t data[N][WALK_LIST_SIZE];
};

template <int W>
inline WalkList<W> walkLists[9];

// Descriptor bytes, read in pairs: (dx, dy) a leap; (127, m) then (dx, dy) a ray;
// (127, 127) the end. dy = +1 points towards the first rank.
extern const int8_t* const MOVE_DESCRIPTORS[9];

template <int W>
void buildMoveTable(MoveTable<W>& table, const int8_t* descriptor);

template <int W>
void buildMoveTables();

}  // namespace tessark
