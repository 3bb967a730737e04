// Entry of tessark-uci, the UCI program: the standard streams' set-up and the global tables
// as in the xboard program, then the UCI loop until "quit" or the end of input.
#include <cstdio>

#include "app/commandloop.h"
#include "app/platform.h"
#include "app/uciloop.h"

int main() {
  tessark::setUpStandardStreams();
  tessark::initBoardTables();
  tessark::UciLoop loop;
  loop.run(fileno(stdin));
  return 0;
}
