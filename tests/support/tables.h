// In-process test support: the engine's global tables, built once per test program before
// any engine exists, and engines set up from FEN text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commandloop.h"
#include "app/movetext.h"
#include "board/engine.h"
#include "board/position.h"

namespace tessark::test {

inline void ensureTables() {
  static const bool built = (initBoardTables(), true);
  (void)built;
}

// A fresh engine (on the heap: engines are large) holding the position of `fen`.
template <int W>
std::unique_ptr<Engine<W>> engineAt(const char* fen) {
  ensureTables();
  auto engine = std::make_unique<Engine<W>>();
  EXPECT_TRUE(setupFromFen(engine->position, fen)) << fen;
  return engine;
}

// A move's coordinate text, its ordering score ignored.
template <int W>
std::string moveText(Move move) {
  char text[16];
  const int n = formatMove<W>(move & Board<W>::moveMask, text);
  return std::string(text, size_t(n));
}

}  // namespace tessark::test
