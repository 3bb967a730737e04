# Install layout of a Debian-style xboard engine package, and the .deb made from it by CPack:
#   games/tessark                               the engine
#   share/games/plugins/xboard/tessark.eng      plugin file read by xboard's -autoInstall scan
#   share/games/plugins/logos/tessark.png       logo (2:1) xboard shows beside the clock
#   share/man/man6/tessark.6                    man page
#   share/doc/tessark/README.md                 the user guide
include(${CMAKE_CURRENT_LIST_DIR}/options.cmake)

# The Windows build packs a ZIP of its own instead (cmake/windows.cmake).
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

install(TARGETS tessark RUNTIME DESTINATION games)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/tessark.eng DESTINATION share/games/plugins/xboard)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../docs/tessark.png DESTINATION share/games/plugins/logos)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../docs/tessark.6 DESTINATION share/man/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../README.md DESTINATION share/doc/tessark)

set(CPACK_PACKAGE_NAME tessark)
set(CPACK_PACKAGE_VERSION 0.3)
set(CPACK_PACKAGE_VENDOR "Tessark developers")
set(CPACK_PACKAGE_CONTACT "Tessark developers <tessark@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for orthodox and Capablanca chess (xboard protocol)")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tessark developers <tessark@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xboard")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION "Tessark is a chess engine without a user interface of its own: a
graphical interface such as xboard starts it and talks to it in the xboard
protocol (version 2). It plays orthodox chess on the 8x8 board and Capablanca
chess on the 10x8 board, which adds the archbishop (bishop + knight) and the
chancellor (rook + knight), and counts perft exactly on both boards.

The package installs a plugin file, so xboard's -autoInstall scan adds Tessark
to its engine list.")
include(CPack)
