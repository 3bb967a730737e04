#include "app/input.h"

#include <cstring>

#include "app/platform.h"

namespace tessark {

std::string_view commandText(const char* line, size_t length) {
  const void* nul = std::memchr(line, '\0', length);
  if (nul != nullptr) length = size_t(static_cast<const char*>(nul) - line);
  while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
  return {line, length};
}

size_t LineReader::lineLength(size_t at) const {
  const size_t available = end_ - at;
  const size_t longest = size_t(LINE_BUFFER_SIZE - 1);
  const size_t span = available < longest ? available : longest;
  if (const void* feed = std::memchr(buffer_ + at, '\n', span); feed != nullptr)
    return size_t(static_cast<const char*>(feed) - (buffer_ + at)) + 1;
  if (available >= longest) return longest;
  return ended_ ? available : 0;
}

void LineReader::fill(bool wait) {
  if (begin_ > 0) {
    std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    arrived_ = arrived_ > begin_ ? arrived_ - begin_ : 0;
    begin_ = 0;
  }
  if (ended_ || end_ == sizeof buffer_) return;
  const long n = readInput(fd_, buffer_ + end_, sizeof buffer_ - end_, wait);
  if (n > 0) {
    end_ += size_t(n);
  } else if (n < 0) {
    // The end of input, or an input that cannot be read any more: either way no line
    // will follow.
    ended_ = true;
  }
}

bool LineReader::nextLine(char* out, size_t& length) {
  for (;;) {
    if (const size_t n = lineLength(begin_); n > 0) {
      std::memcpy(out, buffer_ + begin_, n);
      length = commandText(out, n).size();
      begin_ += n;
      if (scanned_ < begin_) scanned_ = begin_;
      return true;
    }
    if (ended_) return false;
    fill(true);
  }
}

void LineReader::markArrived() {
  for (;;) {
    const size_t before = end_;
    fill(false);
    if (end_ == before) break;
  }
  allThere_ = end_ == sizeof buffer_ && !ended_;
  arrived_ = end_;
  scanned_ = begin_;
}

bool LineReader::poll(Judge judge, void* context, bool wait) {
  fill(wait && lineLength(scanned_) == 0);
  for (;;) {
    const size_t n = lineLength(scanned_);
    if (n == 0) return false;
    const bool late = !allThere_ && scanned_ + n > arrived_;
    const Verdict verdict = judge(context, commandText(buffer_ + scanned_, n), late);
    if (verdict == Verdict::PASS) {
      scanned_ += n;
      continue;
    }
    if (verdict == Verdict::TAKE || verdict == Verdict::TAKE_AND_STOP) {
      std::memmove(buffer_ + scanned_, buffer_ + scanned_ + n, end_ - scanned_ - n);
      end_ -= n;
      if (arrived_ > scanned_) arrived_ = arrived_ >= scanned_ + n ? arrived_ - n : scanned_;
    }
    if (verdict != Verdict::TAKE) return true;
  }
}

bool LineReader::lineWaiting() {
  fill(false);
  return lineLength(begin_) > 0;
}

}  // namespace tessark
