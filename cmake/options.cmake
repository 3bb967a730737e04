# Build options for users who build their own engine:
#   -DTESSARK_NATIVE=ON        code for the building machine's processor (-march=native); the
#                              binary may not run on another machine
#   -DTESSARK_PGO=GENERATE     instrumented build that writes a profile when run (GCC)
#   -DTESSARK_PGO=USE          build optimised with that profile, in the same build folder
# tools/bench/pgo-build.sh runs the three steps: instrumented build, both benches as the training
# run, optimised build.
option(TESSARK_NATIVE "Generate code for this machine's processor (-march=native)" OFF)
set(TESSARK_PGO "" CACHE STRING "Profile-guided optimisation step: GENERATE, USE or empty")
set_property(CACHE TESSARK_PGO PROPERTY STRINGS "" GENERATE USE)

if(TESSARK_NATIVE)
  # PUBLIC: everything linked with the engine's code is compiled the same way
  target_compile_options(tessark_core PUBLIC -march=native)
  target_compile_options(tessark PRIVATE -march=native)
endif()

if(TESSARK_PGO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "TESSARK_PGO needs GCC (the profile files are GCC's .gcda)")
  endif()
  if(TESSARK_PGO STREQUAL "GENERATE")
    # the profile of each object file goes beside it; every program linking the engine's code
    # needs the profiling runtime
    target_compile_options(tessark_core PRIVATE -fprofile-generate -fprofile-update=single)
    target_link_options(tessark_core INTERFACE -fprofile-generate)
  elseif(TESSARK_PGO STREQUAL "USE")
    # code the training did not reach (the command loop, error paths) has no profile: not a fault
    target_compile_options(tessark_core PRIVATE -fprofile-use -fprofile-correction -Wno-missing-profile)
  else()
    message(FATAL_ERROR "TESSARK_PGO must be GENERATE, USE or empty, not '${TESSARK_PGO}'")
  endif()
endif()
