#include "app/movetext.h"

#include <cctype>
#include <cstdio>

#include "board/geometry.h"
#include "search/root.h"

namespace tessark {

namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A decimal number as the C library reads one (leading white space and a sign accepted);
// saturated far outside any rank so that a long run of digits cannot overflow.
long readNumber(std::string_view text, size_t& i, bool allowPrefix) {
  size_t k = i;
  if (allowPrefix) {
    while (k < text.size() && isSpace(text[k])) ++k;
  }
  bool negative = false;
  if (allowPrefix && k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  if (k >= text.size() || !isDigit(text[k])) return 0;  // no digits: nothing is consumed
  long value = 0;
  for (; k < text.size() && isDigit(text[k]); ++k) value = value < 1000000 ? value * 10 + (text[k] - '0') : value;
  i = k;
  return negative ? -value : value;
}

}  // namespace

template <int W>
Move parseMoveText(Engine<W>& engine, std::string_view word) {
  using B = Board<W>;
  const auto at = [&](size_t k) { return k < word.size() ? word[k] : '\0'; };
  const auto fileOf = [](char c) { return c >= 'a' && c < 'a' + W ? c - 'a' : -1; };

  size_t i = 0;
  if (!isLetter(at(0))) return 0;
  const int fromFile = fileOf(at(0));
  i = 1;
  if (!isDigit(at(1))) return 0;
  const long fromRank = readNumber(word, i, false);
  if (!isLetter(at(i))) return 0;
  const int toFile = fileOf(at(i));
  ++i;
  const long toRank = readNumber(word, i, true);
  if (at(i) == '=') ++i;
  int promotion = 0;
  if (isLetter(at(i))) {
    const char upper = char(std::toupper(static_cast<unsigned char>(at(i))));
    for (int kind = PAWN; kind <= KING; ++kind)
      if (PIECE_LETTERS[kind] == upper) {
        if (kind == PAWN || kind == KING) return 0;
        promotion = kind;
      }
  }
  // The legal list is made for every text that got this far: making and taking back its
  // moves reorders the piece list, and with it the order of later generation, so the list
  // is made whether or not the squares exist.
  RootMove list[MOVE_LIST_CAPACITY];
  const int count = fillRootMoves(engine.position, list);
  // Squares off the board name no move: only files a to the W-th letter and ranks 1 to 8.
  if (fromFile < 0 || toFile < 0 || fromRank < 1 || fromRank > 8 || toRank < 1 || toRank > 8) return 0;
  const int from = int(8 - fromRank) * W + fromFile;
  const int to = int(8 - toRank) * W + toFile;
  for (int k = 0; k < count; ++k) {
    const Move m = list[k].move;
    if (B::from(m) == from && B::to(m) == to && B::promotion(m) == promotion) return m;
  }
  return 0;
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

#define TESSARK_INSTANTIATE(W)                                         \
  template Move parseMoveText<W>(Engine<W>&, std::string_view);       \
  template int formatMove<W>(Move, char*);
TESSARK_INSTANTIATE(8)
TESSARK_INSTANTIATE(10)
#undef TESSARK_INSTANTIATE

}  // namespace tessark
