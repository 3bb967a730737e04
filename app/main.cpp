// Program entry: unbuffered streams, the global tables of both widths, then the command
// loop until "quit" or the end of input.
#include <csignal>
#include <cstdio>

#include "app/commandloop.h"

int main() {
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Interfaces of the xboard family send SIGINT before passing on each move.
  std::signal(SIGINT, SIG_IGN);
  // A closed output ends the program quietly, whatever the parent left SIGPIPE set to.
  std::signal(SIGPIPE, SIG_DFL);
  tessark::initBoardTables();
  tessark::CommandLoop loop;
  loop.run(stdin);
  return 0;
}
