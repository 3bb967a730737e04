
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/app/commandloop.cpp" "CMakeFiles/tessark_core.dir/app/commandloop.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/app/commandloop.cpp.o.d"
  "/work/main/app/movetext.cpp" "CMakeFiles/tessark_core.dir/app/movetext.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/app/movetext.cpp.o.d"
  "/work/main/app/think.cpp" "CMakeFiles/tessark_core.dir/app/think.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/app/think.cpp.o.d"
  "/work/main/board/geometry.cpp" "CMakeFiles/tessark_core.dir/board/geometry.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/board/geometry.cpp.o.d"
  "/work/main/board/makemove.cpp" "CMakeFiles/tessark_core.dir/board/makemove.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/board/makemove.cpp.o.d"
  "/work/main/board/movegen.cpp" "CMakeFiles/tessark_core.dir/board/movegen.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/board/movegen.cpp.o.d"
  "/work/main/board/movetables.cpp" "CMakeFiles/tessark_core.dir/board/movetables.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/board/movetables.cpp.o.d"
  "/work/main/board/perft.cpp" "CMakeFiles/tessark_core.dir/board/perft.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/board/perft.cpp.o.d"
  "/work/main/board/position.cpp" "CMakeFiles/tessark_core.dir/board/position.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/board/position.cpp.o.d"
  "/work/main/board/zobrist.cpp" "CMakeFiles/tessark_core.dir/board/zobrist.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/board/zobrist.cpp.o.d"
  "/work/main/eval/evaluate.cpp" "CMakeFiles/tessark_core.dir/eval/evaluate.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/eval/evaluate.cpp.o.d"
  "/work/main/eval/exchange.cpp" "CMakeFiles/tessark_core.dir/eval/exchange.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/eval/exchange.cpp.o.d"
  "/work/main/search/nodes.cpp" "CMakeFiles/tessark_core.dir/search/nodes.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/search/nodes.cpp.o.d"
  "/work/main/search/ordering.cpp" "CMakeFiles/tessark_core.dir/search/ordering.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/search/ordering.cpp.o.d"
  "/work/main/search/pvs.cpp" "CMakeFiles/tessark_core.dir/search/pvs.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/search/pvs.cpp.o.d"
  "/work/main/search/quiesce.cpp" "CMakeFiles/tessark_core.dir/search/quiesce.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/search/quiesce.cpp.o.d"
  "/work/main/search/root.cpp" "CMakeFiles/tessark_core.dir/search/root.cpp.o" "gcc" "CMakeFiles/tessark_core.dir/search/root.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
