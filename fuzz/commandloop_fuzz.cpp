// Arbitrary bytes fed to the command loop as the engine reads them: pieces of at most
// LINE_BUFFER_SIZE - 1 bytes ending at a line feed, cut at the first NUL, trailing CR and
// LF removed. After every line both engines' positions must be consistent. Searches are
// kept tiny (one iteration, at most FUZZ_SEARCH_NODES nodes) and perft requests deeper than
// two plies are cut to two, so that each input runs in milliseconds; thinking output goes
// to /dev/null.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/commandloop.h"
#include "fuzz/fuzz_support.h"

using namespace tessark;

namespace {

constexpr long long MAX_PERFT_DEPTH = 2;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the argument text's leading number (white space and a sign allowed, as the
// C library reads it) is above the depth cap.
bool deeperThanCap(std::string_view args) {
  size_t i = 0;
  while (i < args.size() && std::isspace(static_cast<unsigned char>(args[i]))) ++i;
  if (i < args.size() && (args[i] == '+' || args[i] == '-')) {
    if (args[i] == '-') return false;
    ++i;
  }
  long long value = 0;
  for (; i < args.size() && args[i] >= '0' && args[i] <= '9'; ++i) {
    value = value * 10 + (args[i] - '0');
    if (value > MAX_PERFT_DEPTH) return true;
  }
  return false;
}

// The first word and the argument text, split as the command loop splits them.
void splitLine(std::string_view line, std::string_view& word, std::string_view& args) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  const size_t start = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  word = line.substr(start, i - start);
  while (i < line.size() && isBlank(line[i])) ++i;
  args = line.substr(i);
}

std::unique_ptr<CommandLoop> loop;

bool feed(std::string_view line) {
  std::string_view word, args;
  splitLine(line, word, args);
  bool more;
  if (word == "perft" && deeperThanCap(args))
    more = loop->handleLine("perft 2");
  else
    more = loop->handleLine(line);
  FUZZ_CHECK(positionIsConsistent(loop->normalEngine().position));
  FUZZ_CHECK(positionIsConsistent(loop->capablancaEngine().position));
  return more;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  initBoardTables();
  loop = std::make_unique<CommandLoop>();
  loop->game().searchNodeCap = fuzz::FUZZ_SEARCH_NODES;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input starts from the positions and modes of a fresh "new" (out of analysis
  // mode); the search tables carry over from earlier inputs, as they do from game to game.
  loop->handleLine("exit");
  loop->handleLine("new");
  loop->handleLine("time 100000");
  loop->normalEngine().maxIterations = 1;
  loop->capablancaEngine().maxIterations = 1;
  const char* text = reinterpret_cast<const char*>(data);
  size_t pos = 0;
  while (pos < size) {
    // One read: up to a line feed that fits, at most LINE_BUFFER_SIZE - 1 bytes.
    size_t end = pos;
    while (end < size && end - pos < size_t(LINE_BUFFER_SIZE - 1)) {
      if (text[end++] == '\n') break;
    }
    std::string_view piece(text + pos, end - pos);
    pos = end;
    if (const size_t nul = piece.find('\0'); nul != std::string_view::npos) piece = piece.substr(0, nul);
    while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.remove_suffix(1);
    if (!feed(piece)) break;
  }
  return 0;
}
