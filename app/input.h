// The command reader: standard input through a fixed read-ahead buffer, cut into lines
// exactly as a line-at-a-time read of LINE_BUFFER_SIZE bytes would cut it (a line ends
// after its line feed, after LINE_BUFFER_SIZE - 1 bytes without one, or at the end of
// input). While the engine thinks, pollMoveNow reads whatever has arrived without waiting
// and looks through the complete lines for a "?": that line is taken out, every other line
// stays, in order, for after the think. When the buffer is full nothing more is read until
// lines have been taken, so no line is ever lost.
//
// The reads themselves go through readInput (app/platform.h), which does them the POSIX
// or the Windows way.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessark {

// The longest line handled as one: a longer one is cut into lines of LINE_BUFFER_SIZE - 1
// bytes and a rest.
constexpr int LINE_BUFFER_SIZE = 16384;
// Room for several full lines, and for everything an interface sends during a think.
constexpr int READ_AHEAD_SIZE = 65536;

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Waits for the next line and copies its command text into `out` (room for
  // LINE_BUFFER_SIZE bytes), setting `length`. False once the input has ended and every
  // line has been taken.
  bool nextLine(char* out, size_t& length);

  // Never waits. True when a "?" line has arrived, which is then removed.
  bool pollMoveNow();

  // Shows `look` each complete line that has arrived and has not been shown yet, in order
  // (its command text, as nextLine gives it). A line for which `look` returns true is
  // taken out; the others stay, in order, for nextLine. With `wait`, first waits until
  // something arrives when there is nothing to show. Returns false once nothing more can
  // arrive before lines are taken: the input has ended, or the buffer is full.
  using LineLook = bool (*)(void* context, std::string_view line);
  bool pollLines(LineLook look, void* context, bool wait);

 private:
  // The length of the line starting at `at`, its line feed included, or 0 when the line is
  // not complete yet.
  size_t lineLength(size_t at) const;
  // Reads once into the free room; with `wait` false only when data is ready.
  void fill(bool wait);

  int fd_;
  bool ended_ = false;
  size_t begin_ = 0;    // the first byte not yet taken
  size_t end_ = 0;      // one past the last byte read
  size_t scanned_ = 0;  // lines before this offset have been looked at for "?"
  char buffer_[READ_AHEAD_SIZE];
};

// The text of a line as the command loop sees it: up to its first NUL, line ends removed.
std::string_view commandText(const char* line, size_t length);

}  // namespace tessark
