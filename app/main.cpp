// Program entry: the standard streams' set-up (app/platform.h), the global tables of both
// widths, then the command loop until "quit" or the end of input.
#include <cstdio>

#include "app/commandloop.h"
#include "app/platform.h"

int main() {
  tessark::setUpStandardStreams();
  tessark::initBoardTables();
  tessark::CommandLoop loop;
  loop.run(stdin);
  return 0;
}
