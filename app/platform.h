// Everything the engine does differently on POSIX systems and on Windows, in one place: the
// standard streams' set-up at start (signals, unbuffered and, on Windows, binary streams)
// and the raw reads of standard input behind the command reader. The rest of the program
// is the same on both.
#pragma once

#include <cstddef>

namespace tessark {

// Called once at program start, before anything is read or written. Both streams become
// unbuffered; SIGINT is ignored (interfaces of the xboard family send it before passing on
// each move). On POSIX systems SIGPIPE gets its default action back, so that a closed
// output ends the program quietly whatever the parent left it set to; Windows has no
// SIGPIPE (a write to a closed output fails, and writeOutput ends the program then), and
// its streams are switched to binary mode so that no carriage return is added to "\n".
void setUpStandardStreams();

// One read of at most `room` bytes from the input file descriptor `fd` into `into`.
// With `wait` true it waits until something arrives; with `wait` false it returns at once
// when nothing is ready. Returns the number of bytes read; 0 when nothing was read but more
// may come (only without `wait`); -1 at the end of input, or when the input cannot be read
// any more: either way nothing will follow.
long readInput(int fd, char* into, size_t room, bool wait);

}  // namespace tessark
