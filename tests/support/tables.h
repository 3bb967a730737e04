// In-process test support: the engine's global tables, built once per test program before
// any engine exists, engines fresh or set up from FEN text, and a think whose output the
// test reads.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "app/commandloop.h"
#include "app/think.h"
#include "board/position.h"
#include "search/engine.h"

namespace tessark::test {

inline void ensureTables() {
  static const bool built = (initBoardTables(), true);
  (void)built;
}

// A fresh engine, on the heap (engines are large), once the tables are built.
template <int W>
std::unique_ptr<Engine<W>> freshEngine() {
  ensureTables();
  return std::make_unique<Engine<W>>();
}

// A fresh engine holding the position of `fen`.
template <int W>
std::unique_ptr<Engine<W>> engineAt(std::string_view fen) {
  auto engine = freshEngine<W>();
  EXPECT_TRUE(setupFromFen(engine->position, fen)) << fen;
  return engine;
}

// Everything a think prints when its iterations stop at `maxIterations` and the clock
// never runs out: the thinking lines and the "move" line.
template <int W>
std::string thinkOutput(Engine<W>& engine, int maxIterations) {
  engine.maxIterations = maxIterations;
  testing::internal::CaptureStdout();
  think(engine, INT32_MAX);
  return testing::internal::GetCapturedStdout();
}

}  // namespace tessark::test
