// The number readers shared by FEN set-up, move text and command arguments: where they stop,
// what they leave unread, and saturation exactly at the limit.
#include <gtest/gtest.h>

#include <string_view>

#include "board/text.h"

namespace tessark {
namespace {

struct ReadCase {
  std::string_view text;
  size_t start;
  long long limit;
  long long value;
  size_t end;  // where i stands afterwards
};

TEST(TextReaders, DigitsSaturateAtTheLimitAndAreReadInFull) {
  const ReadCase cases[] = {
      {"123x", 0, 1000, 123, 3},
      {"x12", 1, 1000, 12, 3},
      {"1000", 0, 1000, 1000, 4},                // the limit itself is exact
      {"1001", 0, 1000, 1000, 4},                // one above reads as the limit
      {"99999999999999999999999", 0, 9, 9, 23},  // the whole run is consumed
      {"007", 0, 9, 7, 3},
      {"8", 0, 0, 0, 1},
      {"-5", 0, 1000, 0, 0},  // no sign here: nothing read
      {" 5", 0, 1000, 0, 0},  // nor white space
      {"", 0, 1000, 0, 0},
      {"922337203685477580", 0, NUMBER_LIMIT_MAX, NUMBER_LIMIT_MAX, 18},
  };
  for (const ReadCase& c : cases) {
    size_t i = c.start;
    EXPECT_EQ(readDigits(c.text, i, c.limit), c.value) << c.text;
    EXPECT_EQ(i, c.end) << c.text;
  }
}

TEST(TextReaders, NumberTakesWhiteSpaceAndASignOnlyBeforeDigits) {
  const ReadCase cases[] = {
      {" \t\n\v\f\r42 7", 0, 1000, 42, 8},
      {"+42", 0, 1000, 42, 3},
      {"-42", 0, 1000, -42, 3},
      {"-99999", 0, 1000, -1000, 6},
      {"e2e-4", 3, 9, -4, 5},
      {"  -", 0, 1000, 0, 0},  // no digits: i stays before the white space
      {"+ 4", 0, 1000, 0, 0},  // white space after the sign is not skipped
      {"--4", 0, 1000, 0, 0},
      {"", 0, 1000, 0, 0},
  };
  for (const ReadCase& c : cases) {
    size_t i = c.start;
    EXPECT_EQ(readNumber(c.text, i, c.limit), c.value) << c.text;
    EXPECT_EQ(i, c.end) << c.text;
  }
}

}  // namespace
}  // namespace tessark
