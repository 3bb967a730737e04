// Arbitrary bytes fed to the UCI program's loop through a pipe, read as the program reads
// its standard input: lines cut by the same reader, commands that arrive during a search
// looked at by its poll. After every input both engines' positions must be consistent.
// Searches are kept to one iteration, "go perft" to two plies and "Hash" to the default
// table, so that each input runs in milliseconds; the output goes to /dev/null.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/commandloop.h"
#include "app/uciloop.h"
#include "fuzz/fuzz_support.h"

using namespace tessark;

namespace {

// What fits into a pipe without a reader; longer inputs are cut there.
constexpr size_t PIPE_ROOM = 65536;

std::unique_ptr<UciLoop> loop;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  initBoardTables();
  loop = std::make_unique<UciLoop>();
  loop->iterationCap = 1;
  loop->game().searchNodeCap = fuzz::FUZZ_SEARCH_NODES;
  loop->perftCap = 2;
  loop->hashCapMegabytes = 4;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input starts on the orthodox board at its start position; the search tables carry
  // over from earlier inputs, as they do from game to game.
  loop->handleLine("setoption name UCI_Variant value chess");
  loop->handleLine("position startpos");
  int ends[2];
  FUZZ_CHECK(pipe(ends) == 0);
  size_t written = 0;
  const size_t length = size < PIPE_ROOM ? size : PIPE_ROOM;
  while (written < length) {
    const ssize_t n = write(ends[1], data + written, length - written);
    FUZZ_CHECK(n > 0);
    written += size_t(n);
  }
  close(ends[1]);
  loop->run(ends[0]);
  close(ends[0]);
  FUZZ_CHECK(positionIsConsistent(loop->normalEngine().position));
  FUZZ_CHECK(positionIsConsistent(loop->capablancaEngine().position));
  return 0;
}
