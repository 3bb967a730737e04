// Reading text from outside: FEN set-up, move text and command arguments. One set of
// character classes and one number reader serve all of them.
//
// White space and letters are what the C library's tests accept (white space: space, tab,
// line feed, vertical tab, form feed, carriage return); digits are '0' to '9'.
#pragma once

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstddef>
#include <string_view>

namespace tessark {

inline bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
inline bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// What separates the words of a command line: space and tab only.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The largest limit the readers take: ten times it, plus a digit, still fits.
constexpr long long NUMBER_LIMIT_MAX = (LLONG_MAX - 9) / 10;

// Reads the run of digits at text[i] as a decimal number and moves i past the whole run.
// The value saturates at `limit` (0 to NUMBER_LIMIT_MAX): a number above it reads as
// `limit`, so no run of digits can overflow. No digit at i: 0, and i stays.
inline long long readDigits(std::string_view text, size_t& i, long long limit) {
  assert(limit >= 0 && limit <= NUMBER_LIMIT_MAX);
  long long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), limit);
  return value;
}

// A number as the C library's string-to-integer conversion reads one: white space, then an
// optional sign, then digits (saturating at -limit and limit). Without digits nothing is
// read: 0, and i stays.
inline long long readNumber(std::string_view text, size_t& i, long long limit) {
  size_t k = i;
  while (k < text.size() && isSpace(text[k])) ++k;
  const bool negative = k < text.size() && text[k] == '-';
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  if (k >= text.size() || !isDigit(text[k])) return 0;
  const long long value = readDigits(text, k, limit);
  i = k;
  return negative ? -value : value;
}

}  // namespace tessark
