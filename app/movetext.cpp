#include "app/movetext.h"

#include <cctype>
#include <cstdio>

#include "board/geometry.h"
#include "board/text.h"
#include "search/root.h"

namespace tessark {

namespace {

// Rank numbers are read in full and saturate here: anything above 8 names no rank.
constexpr long long RANK_LIMIT = 9;

// The squares and promotion kind that the text names, read as far as the text is well
// formed: false when it is not. The squares may lie off the board (-1 files, ranks
// outside 1 to 8); only matching against the legal list says whether they name a move.
struct MoveWords {
  int fromFile, toFile, promotion;
  long long fromRank, toRank;
};

template <int W>
bool readMoveText(std::string_view word, MoveWords& out) {
  const auto at = [&](size_t k) { return k < word.size() ? word[k] : '\0'; };
  const auto fileOf = [](char c) { return c >= 'a' && c < 'a' + W ? c - 'a' : -1; };

  size_t i = 0;
  if (!isLetter(at(0))) return false;
  out.fromFile = fileOf(at(0));
  i = 1;
  if (!isDigit(at(1))) return false;
  out.fromRank = readDigits(word, i, RANK_LIMIT);
  if (!isLetter(at(i))) return false;
  out.toFile = fileOf(at(i));
  ++i;
  out.toRank = readNumber(word, i, RANK_LIMIT);
  if (at(i) == '=') ++i;
  out.promotion = 0;
  if (isLetter(at(i))) {
    const char upper = char(std::toupper(static_cast<unsigned char>(at(i))));
    for (int kind = PAWN; kind <= KING; ++kind)
      if (PIECE_LETTERS[kind] == upper) {
        if (kind == PAWN || kind == KING) return false;
        out.promotion = kind;
      }
  }
  return true;
}

template <int W>
Move matchMoveText(const MoveWords& text, const RootMove* list, int count) {
  using B = Board<W>;
  // Squares off the board name no move: only files a to the W-th letter and ranks 1 to 8.
  if (text.fromFile < 0 || text.toFile < 0 || text.fromRank < 1 || text.fromRank > 8 || text.toRank < 1 ||
      text.toRank > 8)
    return 0;
  const int from = int(8 - text.fromRank) * W + text.fromFile;
  const int to = int(8 - text.toRank) * W + text.toFile;
  for (int k = 0; k < count; ++k) {
    const Move m = list[k].move;
    if (B::from(m) == from && B::to(m) == to && B::promotion(m) == text.promotion) return m;
  }
  return 0;
}

}  // namespace

template <int W>
Move parseMoveText(Engine<W>& engine, std::string_view word) {
  MoveWords text;
  if (!readMoveText<W>(word, text)) return 0;
  // The legal list is made for every text that got this far: making and taking back its
  // moves reorders the piece list, and with it the order of later generation, so the list
  // is made whether or not the squares exist.
  RootMove list[MOVE_LIST_CAPACITY];
  const int count = fillRootMoves(engine.position, list);
  return matchMoveText<W>(text, list, count);
}

template <int W>
Move findMoveText(std::string_view word, const RootMove* list, int count) {
  MoveWords text;
  if (!readMoveText<W>(word, text)) return 0;
  return matchMoveText<W>(text, list, count);
}

template <int W>
int formatMove(Move move, char* out) {
  using B = Board<W>;
  const SquareCoord f = geometry<W>.squareCoords[B::from(move)];
  const SquareCoord t = geometry<W>.squareCoords[B::to(move)];
  int n = 0;
  out[n++] = char('a' + f.file);
  out[n++] = char('0' + 8 - f.row);
  out[n++] = char('a' + t.file);
  out[n++] = char('0' + 8 - t.row);
  if (const int promotion = B::promotion(move); promotion != 0)
    out[n++] = char(PIECE_LETTERS[promotion < 9 ? promotion : 0] | 0x20);
  out[n] = '\0';
  return n;
}

int formatMove(Move move, int width, char* out) {
  return width == 10 ? formatMove<10>(move, out) : formatMove<8>(move, out);
}

#define TESSARK_INSTANTIATE(W)                                           \
  template Move parseMoveText<W>(Engine<W>&, std::string_view);          \
  template Move findMoveText<W>(std::string_view, const RootMove*, int); \
  template int formatMove<W>(Move, char*);
TESSARK_INSTANTIATE(8)
TESSARK_INSTANTIATE(10)
#undef TESSARK_INSTANTIATE

}  // namespace tessark
