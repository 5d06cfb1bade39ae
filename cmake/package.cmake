# The Debian package: cpack -G DEB in the build folder (the package preset
# asks for every target). Build it from a build without SELFDOC_SANITIZE, or
# the package depends on the sanitizer runtimes. Included from the top-level
# CMakeLists.txt last, once every target has said whether it is built.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selfdoc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Who answers for the package: "Name <address>", as Debian wants it.
set(SELFDOC_PACKAGE_MAINTAINER
  "selfdoc maintainers <maintainers@users.noreply.c-seed-77532b40.example>"
  CACHE STRING "The Debian package's maintainer, \"Name <address>\"")
set(CPACK_PACKAGE_VENDOR "selfdoc developers")
set(CPACK_PACKAGE_CONTACT "${SELFDOC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make self-displaying text documents")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SELFDOC_PACKAGE_MAINTAINER}")
# Installed programs without their symbol tables and debugging data.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's long description, under the summary line.
set(CPACK_PACKAGE_DESCRIPTION
  "selfdoc turns a plain text document, with a small markup of colour codes
and section marks, into a standalone program that shows it in a
full-screen 80x25 colour text viewer: in a terminal, as a DOS
executable, or as one web page. The viewer scrolls, pages, jumps to
sections with the function keys, searches, goes to a line and writes the
text to a file or printer. selfdoc also previews documents in the
terminal and checks them for their authors; dosreplay runs a DOS document
in an emulated PC and prints its screen.")
find_program(SELFDOC_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SELFDOC_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libmd4c0")
  if(TARGET dosreplay)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libunicorn2")
  endif()
endif()

# Reproducible packages: every file, member and header of the package gets
# the time SOURCE_DATE_EPOCH names, which cpack's DEB generator honours.
# Unless the packager's environment sets it (at configure or at cpack time),
# it is the date of the changelog's latest entry, as Debian's own tools take
# it.
include(${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
selfdoc_source_date_epoch(SELFDOC_SOURCE_DATE_EPOCH)
set(CPACK_SELFDOC_SOURCE_DATE_EPOCH ${SELFDOC_SOURCE_DATE_EPOCH})
# A build that left targets out because their tool chains were missing
# (SELFDOC_TARGETS=auto) makes no package: cmake/cpack_check.cmake,
# which cpack runs first, refuses it with what each target needs.
set(CPACK_SELFDOC_TARGETS_LEFT_OUT ${SELFDOC_TARGETS_LEFT_OUT})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_check.cmake)
include(CPack)
