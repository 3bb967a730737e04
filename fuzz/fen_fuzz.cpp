// FEN set-up on arbitrary text, on both widths. The first byte picks the width; the rest
// is split at line feeds into texts that are set up one after the other on the same
// engine. After each call the position is consistent; a refused text leaves every field
// as it was; an accepted one holds the board that an independent reading of its placement
// gives. After an accepted text every generated move is made and unmade (the
// position consistent after each make and back as it was after each unmake), and a few
// legal moves chosen by the text's bytes are played, so that the next text meets a
// position with a game history.
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/commandloop.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "fuzz/fuzz_support.h"
#include "search/root.h"

using namespace tessark;
using namespace tessark::fuzz;

namespace {

// An independent reading of the placement field, square by square, for comparison: the
// board an accepted text must give, or false where the text describes a rank longer than
// the board (which must have been refused).
template <int W>
bool referencePlacement(std::string_view text, PieceCode* board) {
  constexpr char letters[] = "PNBRACQKpnbracqk";
  for (int s = 0; s < Board<W>::N; ++s) board[s] = 0;
  int row = 0, file = 0;
  size_t i = 0;
  while (!(row == 8 || (row == 7 && file == W))) {
    if (i >= text.size()) return false;
    const char c = text[i];
    if (c == '/') {
      ++row, file = 0, ++i;
    } else if (c >= '0' && c <= '9') {
      int run = 0;
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        run = run > 100 ? run : run * 10 + (text[i] - '0');
      if (file + run > W) return false;
      file += run;
    } else {
      int code = -1;
      for (int k = 0; k < 16; ++k)
        if (letters[k] == c) code = k < 8 ? k + 1 : (k - 7) | 0x80;
      if (code < 0 || file >= W) return false;
      board[row * W + file++] = PieceCode(code);
      ++i;
    }
  }
  return true;
}

template <int W>
struct Harness {
  std::unique_ptr<Engine<W>> engine = std::make_unique<Engine<W>>();
  std::unique_ptr<Position<W>> before = std::make_unique<Position<W>>();

  void checkEveryMove() {
    Position<W>& pos = engine->position;
    Move moves[MOVE_LIST_CAPACITY];
    const int count = generateMoves(engine->position, moves);
    FUZZ_CHECK(count >= 0 && count <= MOVE_LIST_CAPACITY);
    *before = pos;
    for (int i = 0; i < count; ++i) {
      FUZZ_CHECK(moves[i] != 0);
      UndoRecord undo;
      if (makeMove(pos, moves[i], undo)) {
        FUZZ_CHECK(positionIsConsistent(pos));
        FUZZ_CHECK(pos.sideToMove != before->sideToMove);
        unmakeMove(pos, undo);
      }
      FUZZ_CHECK(positionIsConsistent(pos));
      FUZZ_CHECK(samePositionUpToListOrder(*before, pos));
    }
  }

  void playSome(std::string_view text) {
    Position<W>& pos = engine->position;
    Move moves[MOVE_LIST_CAPACITY];
    for (size_t k = 0; k < 4 && k < text.size(); ++k) {
      const int count = legalMoves(engine->position, moves);
      if (count == 0) return;
      const Move move = moves[static_cast<unsigned char>(text[k]) % unsigned(count)];
      UndoRecord undo;
      FUZZ_CHECK(makeMove(pos, move, undo));
      FUZZ_CHECK(positionIsConsistent(pos));
    }
  }

  void run(std::string_view input) {
    Position<W>& pos = engine->position;
    FUZZ_CHECK(setupFromFen(pos, W == 8 ? STANDARD_START : CAPABLANCA_START));
    playSome("\x01\x02\x03\x04");
    size_t start = 0;
    while (start <= input.size()) {
      size_t end = input.find('\n', start);
      if (end == std::string_view::npos) end = input.size();
      const std::string_view text = input.substr(start, end - start);
      start = end + 1;
      *before = pos;
      const bool accepted = setupFromFen(pos, text);
      FUZZ_CHECK(positionIsConsistent(pos));
      if (!accepted) {
        FUZZ_CHECK(samePosition(*before, pos));
        continue;
      }
      FUZZ_CHECK(pos.historyCount == 0);
      PieceCode expected[Board<W>::N];
      FUZZ_CHECK(referencePlacement<W>(text, expected));
      for (int s = 0; s < Board<W>::N; ++s) FUZZ_CHECK(pos.board[s] == expected[s]);
      checkEveryMove();
      playSome(text);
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
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    harness10->run(input);
  else
    harness8->run(input);
  return 0;
}
