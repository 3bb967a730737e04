// Piece movement tables, built once at start-up for each width.
//
// What every reader uses is the walk list of a piece kind on a square: the targets of the
// piece on an empty board, cut into groups (a leap is a group of one square, a ray a group
// of its squares nearest first), the groups in the order of the kind's descriptor. In memory
// a list is its groups one after another, each a length byte followed by that many square
// bytes, ended by a zero length. Readers go through walkGroups (a range of groups, each a
// range of squares: a reader leaves a group at the first occupied square with `break`) or,
// for the knight and the king, whose groups are all single squares, walkLeaps. Both
// compile to the same loops as reading the bytes by hand; the format lives only here and in
// the builder.
//
// The lists are derived from a MoveTable per kind, the targets threaded through an N x N
// array: entry [s][s].next is the first target of s, entry [s][t].next the target after t,
// entry [s][t].skip the first target of the group after t's (negative past the end: -2
// after a leap group, -1 after a ray). No reader walks these; they are the builder's
// intermediate form, kept because they state the lists' content square by square.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/squarebits.h"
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

// Room for the longest list, 39 bytes: a queen on the 10-wide board reaches at most 30
// squares in 8 groups, and the end byte follows.
constexpr int WALK_LIST_SIZE = 64;

template <int W>
struct WalkList {
  static constexpr int N = Board<W>::N;
  uint8_t data[N][WALK_LIST_SIZE];
};

// Indexed by kind, as moveTables.
template <int W>
inline WalkList<W> walkLists[9];

// One group of a walk list: the squares of a leap or a ray, nearest first.
struct WalkGroup {
  const uint8_t* first;
  const uint8_t* last;
  const uint8_t* begin() const { return first; }
  const uint8_t* end() const { return last; }
};

// The groups of one walk list, in walk order. The iterator reads each length byte once; a
// group is never empty, so a zero length is the end of the list.
class WalkGroups {
 public:
  struct End {};
  class Iterator {
   public:
    explicit Iterator(const uint8_t* list) : first_(list + 1), length_(*list) {}
    WalkGroup operator*() const { return {first_, first_ + length_}; }
    Iterator& operator++() {
      const uint8_t* const next = first_ + length_;
      length_ = *next;
      first_ = next + 1;
      return *this;
    }
    bool operator!=(End) const { return length_ != 0; }

   private:
    const uint8_t* first_;
    int length_;
  };

  explicit WalkGroups(const uint8_t* list) : list_(list) {}
  Iterator begin() const { return Iterator(list_); }
  End end() const { return {}; }

 private:
  const uint8_t* list_;
};

// The squares of a walk list whose groups are all single squares, in walk order.
class WalkLeaps {
 public:
  struct End {};
  class Iterator {
   public:
    explicit Iterator(const uint8_t* list) : square_(list + 1) {}
    int operator*() const {
      assert(square_[-1] == 1);
      return *square_;
    }
    Iterator& operator++() {
      square_ += 2;
      return *this;
    }
    bool operator!=(End) const { return square_[-1] != 0; }

   private:
    const uint8_t* square_;  // just after a group's length byte
  };

  explicit WalkLeaps(const uint8_t* list) : list_(list) {}
  Iterator begin() const { return Iterator(list_); }
  End end() const { return {}; }

 private:
  const uint8_t* list_;
};

template <int W>
inline WalkGroups walkGroups(int kind, int from) {
  return WalkGroups(walkLists<W>[kind].data[from]);
}

// For a knight or a king.
template <int W>
inline WalkLeaps walkLeaps(int kind, int from) {
  assert(kind == KNIGHT || kind == KING);
  return WalkLeaps(walkLists<W>[kind].data[from]);
}

// The knight's leaps from each square as a set, for the attack layer.
template <int W>
struct KnightLeaps {
  SquareBits<W> targets[Board<W>::N];
};
template <int W>
inline KnightLeaps<W> knightLeaps;

// Descriptor bytes, read in pairs: (dx, dy) a leap; (127, m) then (dx, dy) a ray;
// (127, 127) the end. dy = +1 points towards the first rank.
extern const int8_t* const MOVE_DESCRIPTORS[9];

template <int W>
void buildMoveTable(MoveTable<W>& table, const int8_t* descriptor);

// Builds the tables of all seven kinds, then their walk lists.
template <int W>
void buildMoveTables();

}  // namespace tessark
