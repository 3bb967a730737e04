# The WebAssembly engine with Debian's emscripten (package emscripten, 3.1.6). Used for the
# web build, whose project is web/CMakeLists.txt:
#   cmake -S web -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# Emscripten's optimiser runs under the machine's node, which does not look in Debian's
# /usr/share/nodejs for the modules it needs (acorn) by itself: compiler and linker are
# started with NODE_PATH pointing there.
set(TESSARK_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${TESSARK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
