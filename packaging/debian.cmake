# The Debian package, make deb (cpack -G DEB): what make install puts under /usr, stripped, with
# its dependencies found by dpkg-shlibdeps from the libraries the programs link.
#   cd build && cpack -G DEB      -> build/xmas93_VERSION_ARCH.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xmas93)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(XMAS93_MAINTAINER "xmas93 developers <xmas93@example.org>" CACHE STRING
    "the package's maintainer, a name and an address")
set(CPACK_PACKAGE_CONTACT "${XMAS93_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1993 VGA Christmas intro on a virtual PC of its own")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Everything but the program, and the program in /usr/games, where Debian's games are (see the
# installation's components in CMakeLists.txt).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};xmas93;xmas93;/;${CMAKE_BINARY_DIR};xmas93;games;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories as Debian's own packages have them, whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The extended description; cpack puts the summary above it and indents it as Debian's
# control files have it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A faithful re-creation of a 1993 VGA Christmas intro, running on a small
virtual PC with an emulated VGA, keyboard, timer and sound devices: a sound
device menu, logo reveals, a snowfall to steer, copper bars with a scroller
and drifting snow, and a closing greeting, to the music of a four-channel
MOD module of Christmas carols. It plays in a window or headless, where it
runs deterministically and faster than real time from a script, writing
traces, WAV files, screenshots and videos.

modrender, the intro's MOD replayer alone, renders modules to WAV files.")
include(CPack)
