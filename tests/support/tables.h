// Builds the engine's global tables once per test program, before any engine exists.
#pragma once

#include "app/commandloop.h"

namespace tessark::test {

inline void ensureTables() {
  static const bool built = (initBoardTables(), true);
  (void)built;
}

}  // namespace tessark::test
