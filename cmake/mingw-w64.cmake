# Cross compilation for 64-bit Windows with Debian's mingw-w64 compiler
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, whose libstdc++ has a monotonic
# steady_clock). Used as
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# and produces tessark.exe (cmake/windows.cmake links it statically).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSARK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSARK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSARK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSARK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSARK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run on this machine under Wine, when it is installed.
find_program(TESSARK_WINE wine)
if(TESSARK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSARK_WINE})
endif()
