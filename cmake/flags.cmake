# Compiler settings shared by the main build and the fuzz build (fuzz/CMakeLists.txt), so
# that the engine's sources see the same warnings and checks in both. Include it after the
# build type's flags are set.

# The warnings every target turns on (engine, tests, benchmarks, fuzz targets), with g++
# and clang++ alike. Sign conversions are left out: indexes, sizes and hash keys mix signed
# and unsigned arithmetic on purpose.
option(TESSARK_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
if(TESSARK_WERROR)
  add_compile_options(-Werror)
endif()

# assert() stays on in the optimised build types too (they define NDEBUG otherwise), for
# the sanitizer and fuzz builds, which should stop at the first broken invariant.
if(NOT DEFINED TESSARK_ASSERTS_DEFAULT)
  set(TESSARK_ASSERTS_DEFAULT OFF)
endif()
option(TESSARK_ASSERTS "Keep assert() on in Release and RelWithDebInfo builds" ${TESSARK_ASSERTS_DEFAULT})
if(TESSARK_ASSERTS)
  foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
    string(REGEX REPLACE "(^| )-DNDEBUG( |$)" " " CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
  endforeach()
endif()
