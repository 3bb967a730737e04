// Moves in process: squares and moves from their coordinate text and back, and the move
// lists of a position (generated, legal, root records). Tests reach the move generator and
// the legal move list through these helpers rather than calling them on buffers of their
// own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/movetext.h"
#include "board/legal.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "search/engine.h"
#include "search/root.h"

namespace tessark::test {

// Square index from coordinate text such as "e4" or "j8" (row 0 is the eighth rank).
template <int W>
constexpr int squareAt(std::string_view text) {
  return (text[0] - 'a') + W * (8 - (text[1] - '0'));
}

// A move's coordinate text, its ordering score ignored.
template <int W>
std::string moveText(Move move) {
  char text[16];
  const int n = formatMove<W>(move & Board<W>::moveMask, text);
  return std::string(text, size_t(n));
}

template <int W>
std::vector<std::string> moveTexts(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  texts.reserve(moves.size());
  for (Move m : moves) texts.push_back(moveText<W>(m));
  return texts;
}

// The generated (pseudo-legal) moves, in generation order.
template <int W>
std::vector<Move> generatedList(Engine<W>& engine) {
  Move moves[MOVE_LIST_CAPACITY];
  const int count = generateMoves(engine.position, moves);
  return std::vector<Move>(moves, moves + count);
}

// The legal moves, in generation order. Building the list makes and unmakes every
// generated move, which may reorder the piece list.
template <int W>
std::vector<Move> legalList(Engine<W>& engine) {
  Move moves[MOVE_LIST_CAPACITY];
  const int count = legalMoves(engine.position, moves);
  return std::vector<Move>(moves, moves + count);
}

// The root move records a think starts from.
template <int W>
std::vector<RootMove> rootList(Engine<W>& engine) {
  RootMove roots[MOVE_LIST_CAPACITY];
  const int count = fillRootMoves(engine.position, roots);
  return std::vector<RootMove>(roots, roots + count);
}

// The generated move word with the given text, flags included; a test failure and 0 when
// the generator has no such move.
template <int W>
Move generatedMove(Engine<W>& engine, std::string_view text) {
  for (Move m : generatedList(engine))
    if (moveText<W>(m) == text) return m;
  ADD_FAILURE() << "no generated move " << text;
  return 0;
}

// The legal move the text names, read as the command loop reads it; a test failure and 0
// when the text is refused.
template <int W>
Move legalMove(Engine<W>& engine, std::string_view text) {
  const Move m = parseMoveText(engine, text);
  EXPECT_NE(m, 0u) << text << " is not legal here";
  return m;
}

}  // namespace tessark::test
