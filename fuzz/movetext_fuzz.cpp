// Move text on both widths: arbitrary words parsed in a position the input chooses. The
// first byte picks the width and one of a few start positions (promotions, castling, en
// passant, checks), the second the number of random legal plies to play from it and the
// bytes after it those plies; the rest is split at blanks and line feeds into words. A
// word that parses must name a move of the legal list, print back to a text that parses
// to the same move, and leave the position as it was (the legal list is built by make
// and unmake, which may reorder the piece list's slots but change nothing else).
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/commandloop.h"
#include "app/movetext.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/perft.h"
#include "fuzz/fuzz_support.h"
#include "search/root.h"

using namespace tessark;
using namespace tessark::fuzz;

namespace {

constexpr const char* POSITIONS8[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "1r2k2r/P1P3P1/8/3pP3/8/8/1p3p1p/R3K1NR w KQk d6 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1",
};
constexpr const char* POSITIONS10[] = {
    "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1",
    "10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78",
    "1r3k3r/P1P5P1/10/4pP4/10/10/1p5p1p/R4K2NR w KQk e6 0 1",
    "r4k3r/pppcqppapp/10/10/10/10/PPPCQPPAPP/R4K3R w KQkq - 0 1",
    "5k4/PPP7/10/10/10/10/7ppp/5K4 b - - 0 1",
    "4k5/10/10/3pP5/10/10/10/4K5 w - d6 0 1",
};

template <int W>
struct Harness {
  std::unique_ptr<Engine<W>> engine = std::make_unique<Engine<W>>();
  std::unique_ptr<Position<W>> before = std::make_unique<Position<W>>();

  void run(unsigned positionIndex, std::string_view plies, std::string_view words) {
    Position<W>& pos = engine->position;
    const auto& table = W == 8 ? POSITIONS8 : POSITIONS10;
    constexpr unsigned count = sizeof POSITIONS8 / sizeof POSITIONS8[0];
    FUZZ_CHECK(setupFromFen(pos, table[positionIndex % count]));
    Move legal[MOVE_LIST_CAPACITY];
    int legalCount = legalMoves(engine->position, legal);
    for (const char c : plies) {
      if (legalCount == 0) break;
      UndoRecord undo;
      FUZZ_CHECK(makeMove(pos, legal[static_cast<unsigned char>(c) % unsigned(legalCount)], undo));
      legalCount = legalMoves(engine->position, legal);
    }
    *before = pos;
    size_t start = 0;
    while (start < words.size()) {
      size_t end = words.find_first_of(" \t\n", start);
      if (end == std::string_view::npos) end = words.size();
      const std::string_view word = words.substr(start, end - start);
      start = end + 1;
      const Move move = parseMoveText(*engine, word);
      FUZZ_CHECK(samePositionUpToListOrder(*before, pos));
      if (move == 0) continue;
      bool listed = false;
      for (int i = 0; i < legalCount; ++i) listed = listed || legal[i] == move;
      FUZZ_CHECK(listed);
      char text[8];
      const int n = formatMove<W>(move, text);
      FUZZ_CHECK(n >= 4 && n <= 5);
      FUZZ_CHECK(parseMoveText(*engine, std::string_view(text, size_t(n))) == move);
      FUZZ_CHECK(samePositionUpToListOrder(*before, pos));
    }
  }
};

std::unique_ptr<Harness<8>> harness8;
std::unique_ptr<Harness<10>> harness10;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  initBoardTables();
  harness8 = std::make_unique<Harness<8>>();
  harness10 = std::make_unique<Harness<10>>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const size_t plyCount = std::min<size_t>(data[1] % 8, size - 2);
  const std::string_view plies(text + 2, plyCount);
  const std::string_view words(text + 2 + plyCount, size - 2 - plyCount);
  if (data[0] & 1)
    harness10->run(data[0] >> 1, plies, words);
  else
    harness8->run(data[0] >> 1, plies, words);
  return 0;
}
