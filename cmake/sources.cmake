# The engine's core sources, relative to the repository root. The main build compiles them
# into tessark_core, the fuzz build (fuzz/CMakeLists.txt) compiles them again with the
# fuzzer's instrumentation; both read this list, so a new source file is one line here.
set(TESSARK_CORE_SOURCES
  board/geometry.cpp
  board/movetables.cpp
  board/sliderattacks.cpp
  board/zobrist.cpp
  board/position.cpp
  board/movegen.cpp
  board/makemove.cpp
  board/legal.cpp
  board/leafcount.cpp
  board/perft.cpp
  board/gameend.cpp
  eval/evaluate.cpp
  eval/exchange.cpp
  search/tt.cpp
  search/nodes.cpp
  search/ordering.cpp
  search/quiesce.cpp
  search/pvs.cpp
  search/root.cpp
  app/movetext.cpp
  app/think.cpp
  app/bench.cpp
  app/game.cpp
  app/commandloop.cpp
  app/uciloop.cpp
  app/input.cpp
  app/platform.cpp
)
