# The Windows build (cross-compiled with cmake/mingw-w64.cmake): tessark.exe and
# tessark-uci.exe linked statically and stripped, so that they run on a bare Windows with
# nothing else installed (libstdc++, libgcc and winpthread are linked in; only system DLLs
# are imported), and the ZIP that carries them: "cpack" in the build directory makes
# tessark-0.3-win64.zip, holding both programs, README.txt and COPYING.txt (the README and
# the licence with Windows line ends). Nothing here applies to other systems.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

target_link_options(tessark PRIVATE -static -s)
target_link_options(tessark-uci PRIVATE -static -s)
# mingw's linker plugin warns about the section of every template variable in link-time
# optimised objects, and the optimisation makes the .exe no faster (perft under Wine).
set_target_properties(tessark tessark-uci tessark_core PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)

set(TESSARK_WINDOWS_VERSION 0.3)
if(PROJECT_VERSION)
  set(TESSARK_WINDOWS_VERSION ${PROJECT_VERSION})
endif()

# The README and the licence as text files that Notepad shows with their line breaks on
# every Windows.
foreach(pair "README.md;README.txt" "COPYING;COPYING.txt")
  list(GET pair 0 source)
  list(GET pair 1 target)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source})
endforeach()

# Installed as their own component, so that the ZIP holds these four files at its top
# whatever other install rules the project has.
install(TARGETS tessark tessark-uci RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/COPYING.txt DESTINATION .
        COMPONENT windows)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tessark)
set(CPACK_PACKAGE_VERSION ${TESSARK_WINDOWS_VERSION})
set(CPACK_PACKAGE_FILE_NAME tessark-${TESSARK_WINDOWS_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
if(NOT CPack_CMake_INCLUDED)
  include(CPack)
endif()
