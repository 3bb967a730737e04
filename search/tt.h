// Transposition table: one direct-mapped slot per position (keyLow modulo the entry count),
// always overwritten by a store, never cleared or aged, so what one search learnt serves
// the next search and the next game. Mate scores are held as distances from the storing
// node and turned back into distances from the root when probed.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "board/types.h"

namespace tessark {

// Mate scores. The side to move that is mated at ply p scores matedIn(p); the side whose
// move at ply p mates at once scores mateIn(p), the negation of its opponent's matedIn(p + 1).
// No result of a node at ply p lies outside matedIn(p) .. mateIn(p).
constexpr int matedIn(int ply) { return ply - SCORE_INFINITE; }
constexpr int mateIn(int ply) { return SCORE_INFINITE - 1 - ply; }

constexpr int TT_ENTRY_COUNT = 262144;
constexpr uint8_t BOUND_UPPER = 1;
constexpr uint8_t BOUND_LOWER = 2;
constexpr uint8_t BOUND_EXACT = 3;

struct HashEntry {
  uint32_t keyLow;
  uint32_t keyHigh;
  Move move;
  int16_t score;
  int8_t depth;
  uint8_t bound;
};
static_assert(sizeof(HashEntry) == 16);

static_assert(std::has_single_bit(unsigned(TT_ENTRY_COUNT)));

// The table's storage, zeroed. A table of 2 MiB or more is aligned to 2 MiB and, on
// Linux, offered to the kernel for huge pages, so that the probe at every node, a read at
// a random place of the table, seldom misses the address translation cache as well as the
// data cache.
struct TableRelease {
  std::size_t alignment = alignof(HashEntry);
  void operator()(HashEntry* entries) const;
};
using TableStorage = std::unique_ptr<HashEntry[], TableRelease>;
TableStorage allocateTable(int32_t entryCount);

// Where a table without storage looks: one empty slot, never written (a store into such a
// table does nothing), which a probe finds holding no result. So the probe and the prefetch
// at every node need no test for the storage.
inline constinit HashEntry NO_STORAGE_SLOT{};

struct TranspositionTable {
  TableStorage entries;
  int32_t entryCount = 0;  // a power of two
  // What a probe reads: the storage and entryCount - 1, or NO_STORAGE_SLOT and 0.
  HashEntry* slots = &NO_STORAGE_SLOT;
  uint32_t slotMask = 0;

  // Gives the table `count` empty slots (a power of two).
  void allocate(int32_t count) {
    assert(std::has_single_bit(uint32_t(count)));
    entries = allocateTable(count);
    entryCount = count;
    slots = entries.get();
    slotMask = uint32_t(count - 1);
  }

  TranspositionTable() = default;
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // The most slots (a power of two) that fit in `megabytes` MiB, 1 MiB at least.
  static int32_t entriesIn(int megabytes) {
    const uint64_t fit = (uint64_t(megabytes < 1 ? 1 : megabytes) << 20) / sizeof(HashEntry);
    return int32_t(std::bit_floor(fit < uint64_t(INT32_MAX) ? fit : uint64_t(INT32_MAX)));
  }

  // Gives the table the most slots that fit in `megabytes` MiB (a power of two), empty.
  // The old storage goes first, so that the two are never held at once. False when the
  // memory cannot be had: the table then has its default size again.
  bool resize(int megabytes) {
    const int32_t count = entriesIn(megabytes);
    entries.reset();
    entryCount = 0;
    slots = &NO_STORAGE_SLOT;
    slotMask = 0;
    try {
      allocate(count);
      return true;
    } catch (const std::bad_alloc&) {
      allocate(TT_ENTRY_COUNT);
      return false;
    }
  }

  // Empties every slot: the next search learns afresh.
  void clear() {
    if (entries) std::memset(static_cast<void*>(entries.get()), 0, std::size_t(entryCount) * sizeof(HashEntry));
  }

  // How full the table is, in permille: the share of the first thousand slots that hold a
  // result.
  int permilleFull() const {
    if (!entries || entryCount <= 0) return 0;
    const int32_t sample = entryCount < 1000 ? entryCount : 1000;
    int used = 0;
    for (int32_t i = 0; i < sample; ++i) used += entries[i].bound != 0;
    return int(used * 1000 / sample);
  }

  // The slot of a key: keyLow modulo the entry count, which a power of two makes a mask (a
  // division would cost tens of cycles at every node).
  HashEntry& slotOf(uint64_t hash) const {
    assert(slots == &NO_STORAGE_SLOT || slotMask == uint32_t(entryCount - 1));
    return slots[uint32_t(hash) & slotMask];
  }

  // Starts loading the slot of `hash`, so that the probe of the node about to be entered
  // finds it in cache.
  void prefetch(uint64_t hash) const { __builtin_prefetch(&slotOf(hash)); }

  // A score the node may return at once, or NO_SCORE; move receives the stored move
  // whenever the slot holds this position.
  int probe(int ply, uint64_t hash, int depth, int alpha, int beta, Move& move) const {
    move = 0;
    const HashEntry& e = slotOf(hash);
    if (e.keyLow != uint32_t(hash) || e.keyHigh != uint32_t(hash >> 32)) return NO_SCORE;
    move = e.move;
    if (e.bound == 0 || e.depth < depth) return NO_SCORE;
    int s = e.score;
    if (s >= MATE_THRESHOLD)
      s -= ply;
    else if (s <= -MATE_THRESHOLD)
      s += ply;
    if (e.bound == BOUND_UPPER) return s <= alpha ? s : NO_SCORE;
    if (e.bound == BOUND_LOWER) return s >= beta ? s : NO_SCORE;
    return s;
  }

  void store(int score, int ply, uint64_t hash, Move move, int depth, int alpha, int beta) {
    if (!entries || entryCount <= 0) return;
    HashEntry& e = slotOf(hash);
    e.keyLow = uint32_t(hash);
    e.keyHigh = uint32_t(hash >> 32);
    e.move = move;
    e.depth = int8_t(uint8_t(depth));
    e.bound = score <= alpha ? BOUND_UPPER : score < beta ? BOUND_EXACT : BOUND_LOWER;
    if (score >= MATE_THRESHOLD)
      score += ply;
    else if (score <= -MATE_THRESHOLD)
      score -= ply;
    e.score = int16_t(score);
  }
};

}  // namespace tessark
