// Nothing allocates once the two engines exist: the command loop, set-up, perft, move text
// and whole thinks run on fixed-size storage. Counted by replacing the global allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/commandloop.h"
#include "support/tables.h"

namespace {
std::atomic<long> allocations{0};
}

// The replacement operators pair malloc with free by design; seen through inlining, gcc
// would take the free for a mismatch with the new expression.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tessark {
namespace {

TEST(Allocation, NoneAfterTheEnginesAreBuilt) {
  test::ensureTables();
  CommandLoop loop;
  // Thinking lines and replies go to a scratch file instead of the test's output.
  std::FILE* saved = stdout;
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  const std::vector<std::string> lines = {
      "protover 2",
      "new",
      "perft 3",
      "force",
      "e2e4",
      "e7e5",
      "time 200",
      "go",
      "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "perft 2",
      "setboard not a position",
      "variant capablanca",
      "new",
      "variant capablanca",
      "perft 3",
      "force",
      "f2f4",
      "go",
      "white",
      "e7e5",
      "bogus",
      "i2i4",
      "undo",
      "remove",
      "random",
      "post",
      "?",
      "st 0",
      "go",
      "level 40 5 0",
      "new",
      "force",
      "e2e4",
      "e7e5",
      "remove",
      "undo",
      "g1f3"};
  stdout = sink;
  const long before = allocations.load();
  for (const std::string& line : lines) loop.handleLine(line);
  const long during = allocations.load() - before;
  stdout = saved;
  std::fclose(sink);
  EXPECT_EQ(during, 0);
}

}  // namespace
}  // namespace tessark
