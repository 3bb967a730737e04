/*
 * Bytes enter buffer_ at end_ through fill and leave either at begin_ through nextLine or at
 * scanned_ when a judge in poll takes a line. The offsets keep begin_ <= scanned_ <= end_, so
 * whatever shifts bytes must shift scanned_ and arrived_ too. markArrived sets the boundary by
 * which poll tells early lines from late ones.
 */
#include "app/input.h"

#include <cstring>

#include "app/platform.h"

namespace tessark {

std::string_view commandText(const char* line, size_t length) {
  const void* nul = std::memchr(line, '\0', length);
  // The NUL cut comes first, so line ends just before a NUL go too; "go\r\n" gives 2 bytes.
  if (nul != nullptr) length = size_t(static_cast<const char*>(nul) - line);
  while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
  return {line, length};
}

LineReader::LineReader(int fd, Lines lines)
    : fd_(fd),
      lines_(lines),
      buffer_(READ_AHEAD_SIZE),
      line_(lines == Lines::CUT ? LINE_BUFFER_SIZE : READ_AHEAD_SIZE) {}

size_t LineReader::lineLength(size_t at) const {
  const size_t available = end_ - at;
  const size_t longest = lines_ == Lines::CUT ? size_t(LINE_BUFFER_SIZE - 1) : available;
  const size_t span = available < longest ? available : longest;
  if (const void* feed = std::memchr(buffer_.data() + at, '\n', span); feed != nullptr)
    return size_t(static_cast<const char*>(feed) - (buffer_.data() + at)) + 1;
  if (available >= longest) return longest;
  return ended_ ? available : 0;
}

void LineReader::fill(bool wait) {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    // nextLine can take lines beyond the mark, leaving arrived_ behind begin_; the clamp keeps the
    // unsigned subtraction from wrapping.
    arrived_ = arrived_ > begin_ ? arrived_ - begin_ : 0;
    begin_ = 0;
  }
  // Without room the read would ask for 0 bytes, and readInput could report that empty result as
  // the end of input.
  if (ended_ || end_ == buffer_.size()) return;
  const long n = readInput(fd_, buffer_.data() + end_, buffer_.size() - end_, wait);
  if (n > 0) {
    end_ += size_t(n);
  } else if (n < 0) {
    // The end of input, or an input that cannot be read any more: either way no line
    // will follow.
    ended_ = true;
  }
}

bool LineReader::nextLine(std::string_view& line) {
  for (;;) {
    if (const size_t n = lineLength(begin_); n > 0) {
      if (line_.size() < n) line_.resize(n);
      // Copied out because a later fill moves the bytes in buffer_ while the caller may still hold
      // the view.
      std::memcpy(line_.data(), buffer_.data() + begin_, n);
      line = commandText(line_.data(), n);
      begin_ += n;
      if (scanned_ < begin_) scanned_ = begin_;
      return true;
    }
    if (ended_) return false;
    // A whole line longer than the buffer: room for it, now that no search runs.
    if (lines_ == Lines::WHOLE && begin_ == 0 && end_ == buffer_.size()) buffer_.resize(2 * buffer_.size());
    fill(true);
  }
}

void LineReader::markArrived() {
  for (;;) {
    const size_t before = end_;
    fill(false);
    if (end_ == before) break;
  }
  allThere_ = end_ == buffer_.size() && !ended_;
  endedAtMark_ = ended_;
  arrived_ = end_;
  scanned_ = begin_;
}

bool LineReader::poll(Judge judge, void* context, bool wait) {
  fill(wait && lineLength(scanned_) == 0);
  for (;;) {
    const size_t n = lineLength(scanned_);
    if (n == 0) return false;
    // A line only partly read at the mark ends beyond arrived_, so it is late.
    const bool late = !allThere_ && scanned_ + n > arrived_;
    const Verdict verdict = judge(context, commandText(buffer_.data() + scanned_, n), late);
    if (verdict == Verdict::PASS) {
      scanned_ += n;
      continue;
    }
    if (verdict == Verdict::TAKE || verdict == Verdict::TAKE_AND_STOP) {
      std::memmove(buffer_.data() + scanned_, buffer_.data() + scanned_ + n, end_ - scanned_ - n);
      end_ -= n;
      // With scanned_ 10 and an 8-byte line taken, arrived_ 30 becomes 22; an arrived_ of 15,
      // inside that line, becomes 10, so what follows stays late.
      if (arrived_ > scanned_) arrived_ = arrived_ >= scanned_ + n ? arrived_ - n : scanned_;
    }
    if (verdict != Verdict::TAKE) return true;
  }
}

bool LineReader::lineWaiting() {
  fill(false);
  // Measured from begin_, so lines the judge passed over count as well.
  return lineLength(begin_) > 0;
}

}  // namespace tessark
