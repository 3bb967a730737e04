# Install layout of a Debian-style xboard engine package, and the .deb made from it by CPack:
#   games/tessark                               the engine (xboard protocol)
#   games/tessark-uci                           the same engine for UCI interfaces
#   share/games/plugins/xboard/tessark.eng      plugin file read by xboard's -autoInstall scan
#   share/games/plugins/logos/tessark.png       logo (2:1) xboard shows beside the clock
#   share/man/man6/tessark.6.gz                 man pages
#   share/man/man6/tessark-uci.6.gz
#   share/doc/tessark/README.md                 the user guide
#   share/doc/tessark/docs/xboard.md            its guides to the xboard program, the protocol
#   share/doc/tessark/docs/protocol.md          and the UCI program, where the README's links
#   share/doc/tessark/docs/uci.md               find them
#   share/doc/tessark/copyright                 copyright and licence (GPL-3.0-or-later)
#   share/doc/tessark/changelog.gz              the package's changelog
# Man pages and the changelog are compressed as Debian has them: gzip at its maximum, with
# no name or time stamp inside (-9n), so that the same sources give the same package.
include(${CMAKE_CURRENT_LIST_DIR}/options.cmake)

# The Windows build packs a ZIP of its own instead (cmake/windows.cmake).
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

get_filename_component(TESSARK_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(TESSARK_COMPRESSED ${CMAKE_BINARY_DIR}/compressed)
install(TARGETS tessark tessark-uci RUNTIME DESTINATION games)
install(FILES ${TESSARK_ROOT}/packaging/tessark.eng DESTINATION share/games/plugins/xboard)
install(FILES ${TESSARK_ROOT}/docs/tessark.png DESTINATION share/games/plugins/logos)
install(CODE "
  file(MAKE_DIRECTORY \"${TESSARK_COMPRESSED}\")
  foreach(source docs/tessark.6 docs/tessark-uci.6 packaging/changelog)
    get_filename_component(name \${source} NAME)
    execute_process(COMMAND gzip -9n -c \"${TESSARK_ROOT}/\${source}\"
                    OUTPUT_FILE \"${TESSARK_COMPRESSED}/\${name}.gz\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()")
install(FILES ${TESSARK_COMPRESSED}/tessark.6.gz ${TESSARK_COMPRESSED}/tessark-uci.6.gz DESTINATION share/man/man6)
install(FILES ${TESSARK_ROOT}/README.md ${TESSARK_ROOT}/packaging/copyright ${TESSARK_COMPRESSED}/changelog.gz
        DESTINATION share/doc/tessark)
install(FILES ${TESSARK_ROOT}/docs/xboard.md ${TESSARK_ROOT}/docs/protocol.md ${TESSARK_ROOT}/docs/uci.md
        DESTINATION share/doc/tessark/docs)

set(CPACK_PACKAGE_NAME tessark)
set(CPACK_PACKAGE_VERSION 0.3)
set(CPACK_PACKAGE_VENDOR "Tessark developers")
set(CPACK_PACKAGE_CONTACT "Tessark developers <tessark@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for orthodox and Capablanca chess (xboard and UCI)")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tessark developers <tessark@example.org>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xboard")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION "Tessark is a chess engine without a user interface of its own: a
graphical interface such as xboard starts it and talks to it in the xboard
protocol (version 2). It plays orthodox chess on the 8x8 board and Capablanca
chess on the 10x8 board, which adds the archbishop (bishop + knight) and the
chancellor (rook + knight), and counts perft exactly on both boards.

A second program, tessark-uci, is the same engine for interfaces that speak
the Universal Chess Interface (UCI), such as scid, PyChess or polyglot.

The package installs a plugin file, so xboard's -autoInstall scan adds Tessark
to its engine list.")
include(CPack)
