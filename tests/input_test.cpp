// The command reader's look at the input while a search runs: which lines were there when
// the search began and which arrived later, what a judge takes out, and that every line it
// leaves still comes, in order, from nextLine.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/input.h"

namespace tessark {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (const int fd : fds)
      if (fd >= 0) close(fd);
  }
  void write(const std::string& text) { ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
  void closeWriter() {
    close(fds[1]);
    fds[1] = -1;
  }
};

// A judge that notes every line it is shown and takes those named "take", stops at "stop".
struct Notes {
  std::vector<std::string> seen;
  static LineReader::Verdict judge(void* context, std::string_view text, bool late) {
    auto& notes = *static_cast<Notes*>(context);
    notes.seen.push_back(std::string(text) + (late ? " (late)" : ""));
    if (text == "take") return LineReader::Verdict::TAKE;
    if (text == "stop") return LineReader::Verdict::STOP;
    return LineReader::Verdict::PASS;
  }
};

std::vector<std::string> remainingLines(LineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.nextLine(line)) lines.emplace_back(line);
  return lines;
}

TEST(LineReader, LinesCompleteAtTheMarkAreThereAndLaterOnesLate) {
  Pipe p;
  auto reader = std::make_unique<LineReader>(p.fds[0]);
  p.write("go\nthere\npart");
  std::string_view line;
  ASSERT_TRUE(reader->nextLine(line));
  EXPECT_EQ(line, "go");
  reader->markArrived();
  p.write("ly\ntake\r\nlater\n");
  Notes notes;
  EXPECT_FALSE(reader->poll(Notes::judge, &notes));
  // A line that was not complete at the mark arrived late.
  EXPECT_EQ(notes.seen, (std::vector<std::string>{"there", "partly (late)", "take (late)", "later (late)"}));
  // Lines passed over are not shown again, until lookAgain.
  notes.seen.clear();
  p.write("stop\nafter\n");
  EXPECT_TRUE(reader->poll(Notes::judge, &notes));
  EXPECT_EQ(notes.seen, (std::vector<std::string>{"stop (late)"}));
  notes.seen.clear();
  reader->lookAgain();
  EXPECT_TRUE(reader->poll(Notes::judge, &notes));
  EXPECT_EQ(notes.seen, (std::vector<std::string>{"there", "partly (late)", "later (late)", "stop (late)"}));
  // A new mark makes everything waiting "there".
  reader->markArrived();
  notes.seen.clear();
  EXPECT_TRUE(reader->poll(Notes::judge, &notes));
  EXPECT_EQ(notes.seen, (std::vector<std::string>{"there", "partly", "later", "stop"}));
  EXPECT_TRUE(reader->lineWaiting());
  EXPECT_FALSE(reader->ended());
  p.closeWriter();
  EXPECT_EQ(remainingLines(*reader), (std::vector<std::string>{"there", "partly", "later", "stop", "after"}));
  EXPECT_TRUE(reader->ended());
  EXPECT_FALSE(reader->lineWaiting());
}

// A judge that takes every line, noting whether it was late.
struct Taker {
  int there = 0, late = 0;
  static LineReader::Verdict judge(void* context, std::string_view, bool late) {
    auto& taker = *static_cast<Taker*>(context);
    ++(late ? taker.late : taker.there);
    return LineReader::Verdict::TAKE;
  }
};

TEST(LineReader, AFullBufferAtTheMarkCountsEveryLineAsThere) {
  Pipe p;
  auto reader = std::make_unique<LineReader>(p.fds[0]);
  // More than the read-ahead buffer holds (7 lines of 10000 bytes), written by a child
  // process, which waits while the pipe is full.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(p.fds[0]);
    const std::string big(9999, 'x');
    for (int i = 0; i < 7; ++i)
      if (::write(p.fds[1], (big + "\n").data(), big.size() + 1) != ssize_t(big.size() + 1)) _exit(1);
    _exit(0);
  }
  p.closeWriter();
  // The pipe holds what the buffer cannot take: the buffer is full once six lines are in
  // it and a moment has passed.
  for (int i = 0; i < 5000; ++i) {
    reader->markArrived();
    Notes notes;
    reader->poll(Notes::judge, &notes);
    if (notes.seen.size() == 6) break;
    usleep(1000);
  }
  usleep(50000);
  reader->markArrived();
  // Taking the six lines makes room for the seventh, read after the mark: it may have been
  // in the pipe at the mark, so it counts as there.
  Taker taker;
  EXPECT_FALSE(reader->poll(Taker::judge, &taker));
  EXPECT_FALSE(reader->poll(Taker::judge, &taker));
  EXPECT_EQ(taker.there, 7);
  EXPECT_EQ(taker.late, 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tessark
