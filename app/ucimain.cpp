// Entry of tessark-uci, the UCI program: the standard streams' set-up and the global tables
// as in the xboard program, then the UCI loop until "quit" or the end of input. One
// command-line word is understood: "bench" runs the search's signature positions and ends
// with the line "N nodes M nps", as engine testing frameworks expect.
#include <cstdio>
#include <cstring>

#include "app/bench.h"
#include "app/commandloop.h"
#include "app/platform.h"
#include "app/uciloop.h"

int main(int argc, char** argv) {
  tessark::setUpStandardStreams();
  tessark::initBoardTables();
  if (argc == 2 && std::strcmp(argv[1], "bench") == 0) return tessark::runUciBench();
  if (argc > 1) {
    std::fprintf(stderr, "usage: tessark-uci [bench]\n");
    return 2;
  }
  tessark::UciLoop loop;
  loop.run(fileno(stdin));
  return 0;
}
