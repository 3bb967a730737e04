# The Windows build (cross-compiled with cmake/mingw-w64.cmake): tessark.exe linked
# statically and stripped, so that it runs on a bare Windows with nothing else installed
# (libstdc++, libgcc and winpthread are linked in; only system DLLs are imported), and the
# ZIP that carries it: "cpack" in the build directory makes tessark-0.3-win64.zip, holding
# tessark.exe and README.txt (the README with Windows line ends). The project has no
# licence file, so the ZIP has none. Nothing here applies to other systems.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

target_link_options(tessark PRIVATE -static -s)
# mingw's linker plugin warns about the section of every template variable in link-time
# optimised objects, and the optimisation makes the .exe no faster (perft under Wine).
set_target_properties(tessark tessark_core PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)

set(TESSARK_WINDOWS_VERSION 0.3)
if(PROJECT_VERSION)
  set(TESSARK_WINDOWS_VERSION ${PROJECT_VERSION})
endif()

# The README as a text file that Notepad shows with its line breaks on every Windows.
set(TESSARK_README_TXT ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/README.md TESSARK_README_TEXT)
string(REPLACE "\r\n" "\n" TESSARK_README_TEXT "${TESSARK_README_TEXT}")
string(REPLACE "\n" "\r\n" TESSARK_README_TEXT "${TESSARK_README_TEXT}")
file(WRITE ${TESSARK_README_TXT} "${TESSARK_README_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/README.md)

# Installed as their own component, so that the ZIP holds these two files at its top
# whatever other install rules the project has.
install(TARGETS tessark RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${TESSARK_README_TXT} DESTINATION . COMPONENT windows)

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
