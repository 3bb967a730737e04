// The command reader: standard input through a read-ahead buffer, cut into lines. The
// xboard program's reader cuts them exactly as a line-at-a-time read of LINE_BUFFER_SIZE
// bytes would (a line ends after its line feed, after LINE_BUFFER_SIZE - 1 bytes without
// one, or at the end of input); the UCI program's takes every line whole, however long,
// and grows its buffer for one that does not fit (only while no search runs: during one,
// a line that does not fit yet simply waits).
//
// While the engine searches, poll reads whatever has arrived without waiting and shows the
// complete lines, in order, to a judge that the front end supplies: the judge may take a
// line out (it has dealt with it there and then), leave it for after the search, or stop
// looking (the search is to stop; the line stays for the command loop). The judge also
// learns whether the line arrived after the last markArrived, the moment a search began:
// lines that were already there then were written ahead (a piped transcript, a burst of
// commands before the move) and wait for the search to end, while a line written later
// can speak to the search in progress. When the buffer is full nothing more is read until
// lines have been taken, so no line is ever lost.
//
// The reads themselves go through readInput (app/platform.h), which does them the POSIX
// or the Windows way.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tessark {

// The longest line the xboard program handles as one: a longer one is cut into lines of
// LINE_BUFFER_SIZE - 1 bytes and a rest.
constexpr int LINE_BUFFER_SIZE = 16384;
// Room for several full lines, and for everything an interface sends during a think.
constexpr int READ_AHEAD_SIZE = 65536;

class LineReader {
 public:
  // What a judge decides about one waiting line.
  enum class Verdict {
    PASS,           // leave it for later and look at the next line
    TAKE,           // take it out (the judge has dealt with it) and look at the next line
    STOP,           // leave it and stop looking: poll returns true
    TAKE_AND_STOP,  // take it out and stop looking: poll returns true
  };
  // Sees a line's command text (as commandText gives it) and whether it arrived after the
  // last markArrived. It must give a line it passes the same verdict until lookAgain.
  using Judge = Verdict (*)(void* context, std::string_view text, bool late);
  enum class Lines { CUT, WHOLE };

  explicit LineReader(int fd, Lines lines = Lines::CUT);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Waits for the next line and sets `line` to its command text, which stays valid until
  // the next call. False once the input has ended and every line has been taken.
  bool nextLine(std::string_view& line);

  // Reads, without waiting, everything that can be read now: the lines complete at this
  // moment count as already there, every later one as arrived late, until the next mark
  // (before the first mark, every line counts as late).
  // When the buffer fills up first, what is still unread cannot be told apart, and every
  // line counts as already there.
  void markArrived();

  // Shows `judge` each complete line not passed over since the last mark or lookAgain, in
  // order, and acts on its verdicts; true when a verdict stopped the look. Never waits,
  // unless `wait` is set and no such line is there yet: then it first waits for input.
  bool poll(Judge judge, void* context, bool wait = false);
  // The lines passed over are shown again at the next poll.
  void lookAgain() { scanned_ = begin_; }

  // Never waits: true when a complete line is waiting.
  bool lineWaiting();
  // True once the end of input has been read (lines may still be waiting).
  bool ended() const { return ended_; }
  // The end of input has been read since the last mark, which found none and found the
  // buffer with room (a full one may have left it unread behind lines written ahead).
  bool endedSinceMark() const { return ended_ && !endedAtMark_ && !allThere_; }
  // The buffer, which the last mark found with room, has filled up since: nothing more
  // can be read until lines are taken.
  bool filledSinceMark() const { return !allThere_ && !ended_ && end_ == buffer_.size(); }
  // False once nothing more can arrive before lines are taken: the input has ended, or the
  // buffer is full.
  bool canReceive() const { return !ended_ && end_ < buffer_.size(); }

 private:
  // The length of the line starting at `at`, its line feed included, or 0 when the line is
  // not complete yet.
  size_t lineLength(size_t at) const;
  // Reads once into the free room; with `wait` false only when data is ready.
  void fill(bool wait);

  int fd_;
  Lines lines_;
  bool ended_ = false;
  bool endedAtMark_ = false;
  size_t begin_ = 0;       // the first byte not yet taken
  size_t end_ = 0;         // one past the last byte read
  size_t scanned_ = 0;     // lines before this offset have been passed over by the judge
  size_t arrived_ = 0;     // lines ending at or before this offset were there at the last mark
  bool allThere_ = false;  // the last mark found the buffer full
  std::vector<char> buffer_;
  std::vector<char> line_;  // the text nextLine gave last
};

// The text of a line as the command loop sees it: up to its first NUL, line ends removed.
std::string_view commandText(const char* line, size_t length);

}  // namespace tessark
