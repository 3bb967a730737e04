// Coordinate move text (e2e4, e7e8q, i1j1 on the 10-wide board). A text is accepted only
// by matching it against the legal moves of the position; no move is built from the text.
#pragma once

#include <string_view>

#include "board/types.h"
#include "search/engine.h"
#include "search/root.h"

namespace tessark {

// The legal move the text names, or 0. The position is not changed.
template <int W>
Move parseMoveText(Engine<W>& engine, std::string_view word);

// The same, matched against a legal list made beforehand (`count` entries): for a caller
// that must not touch the position, such as one that looks at input while a search runs.
template <int W>
Move findMoveText(std::string_view word, const RootMove* list, int count);

// Writes the move's text into out (at least 6 bytes) and returns its length.
template <int W>
int formatMove(Move move, char* out);
// The same for a board `width` wide (8 or 10).
int formatMove(Move move, int width, char* out);

}  // namespace tessark
