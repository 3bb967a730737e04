#include "app/platform.h"

#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tessark {

#ifdef _WIN32

void setUpStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::signal(SIGINT, SIG_IGN);
}

namespace {

// True when a read of `input` would not wait. A pipe (how an interface starts the engine)
// says how many bytes are waiting; a pipe whose writer has gone counts as ready, so that
// the read reports the end. A console is ready when it has input events (a key press that
// does not finish a line may still make the read wait for the rest of it). A disk file
// always has its next bytes, or its end, ready.
bool inputReady(HANDLE input) {
  switch (GetFileType(input)) {
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      if (!PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr)) return true;
      return waiting > 0;
    }
    case FILE_TYPE_CHAR: return WaitForSingleObject(input, 0) == WAIT_OBJECT_0;
    default: return true;
  }
}

}  // namespace

long readInput(int fd, char* into, size_t room, bool wait) {
  const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (input == INVALID_HANDLE_VALUE) return -1;
  if (!wait && !inputReady(input)) return 0;
  const DWORD most = room < 0x40000000 ? DWORD(room) : DWORD(0x40000000);
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    if (ReadFile(input, into, most, &got, nullptr) && got > 0) return long(got);
    // Ctrl+C in a console breaks off the read (the signal itself is ignored): read again,
    // as a POSIX read interrupted by a signal is.
    if (GetLastError() == ERROR_OPERATION_ABORTED) {
      if (wait) continue;
      return 0;
    }
    // A failed read (a closed pipe reports ERROR_BROKEN_PIPE) and a read of nothing both
    // mean the end of input.
    return -1;
  }
}

#else

void setUpStandardStreams() {
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGPIPE, SIG_DFL);
}

long readInput(int fd, char* into, size_t room, bool wait) {
  if (!wait) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return 0;
  }
  for (;;) {
    const ssize_t n = read(fd, into, room);
    if (n > 0) return long(n);
    if (n < 0 && errno == EINTR) {
      if (wait) continue;
      return 0;
    }
    if (n < 0 && errno == EAGAIN && !wait) return 0;
    return -1;
  }
}

#endif

}  // namespace tessark
