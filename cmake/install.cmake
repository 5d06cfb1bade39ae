# Installation and the Debian package: the selfdoc command, its helper
# programs, the user's guide (as text and as a built program) and the manual
# page. Included from the top-level CMakeLists.txt after src/.
include(GNUInstallDirs)

# Helper programs of `selfdoc build` (the prebuilt viewer stubs) go here. The
# command looks for them in ../lib/selfdoc beside its own bin/ folder, so the
# folder is fixed and does not follow CMAKE_INSTALL_LIBDIR (lib/<triplet> on
# Debian).
set(SELFDOC_INSTALL_PROGRAM_DIR lib/selfdoc)

# The targets installed into SELFDOC_INSTALL_PROGRAM_DIR. Add a target here,
# or from any CMakeLists.txt with
#   set_property(GLOBAL APPEND PROPERTY SELFDOC_INSTALL_EXTRA_PROGRAMS <target>)
set(SELFDOC_INSTALL_EXTRA_PROGRAMS)
get_property(selfdoc_extra_programs GLOBAL PROPERTY SELFDOC_INSTALL_EXTRA_PROGRAMS)
list(APPEND SELFDOC_INSTALL_EXTRA_PROGRAMS ${selfdoc_extra_programs})
list(REMOVE_DUPLICATES SELFDOC_INSTALL_EXTRA_PROGRAMS)

foreach(program IN LISTS SELFDOC_INSTALL_EXTRA_PROGRAMS)
  install(TARGETS ${program} RUNTIME DESTINATION ${SELFDOC_INSTALL_PROGRAM_DIR})
endforeach()
# Every viewer stub the build made (cmake/linux_stubs.cmake). A stub built
# alone (SELFDOC_STUB_ONLY) installs itself (src/stub) and never comes here.
foreach(program IN LISTS SELFDOC_STUB_PROGRAMS)
  install(PROGRAMS ${program} DESTINATION ${SELFDOC_INSTALL_PROGRAM_DIR})
endforeach()

install(TARGETS selfdoc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# dosreplay, a command for users too (README, docs/dos.md), when the
# Unicorn engine was there to build it.
if(TARGET dosreplay)
  install(TARGETS dosreplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guide as a program, once the build defines the target that makes it;
# the target names the file it makes in its SELFDOC_PROGRAM property.
if(TARGET selfdoc_manual)
  get_target_property(selfdoc_manual_program selfdoc_manual SELFDOC_PROGRAM)
  if(NOT selfdoc_manual_program)
    message(FATAL_ERROR "the target selfdoc_manual does not name its program in SELFDOC_PROGRAM")
  endif()
  install(PROGRAMS ${selfdoc_manual_program} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME manual)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/selfdoc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: cpack -G DEB in the build folder. Build it from a
# build without SELFDOC_SANITIZE, or the package depends on the sanitizer
# runtimes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selfdoc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "selfdoc developers")
set(CPACK_PACKAGE_CONTACT "selfdoc developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make self-displaying text documents")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "selfdoc developers")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's long description, under the summary line.
set(CPACK_PACKAGE_DESCRIPTION
  "selfdoc turns a plain text document, with a small markup of colour codes
and section marks, into a standalone program that shows it in a
full-screen 80x25 colour text viewer: in a terminal, or as a DOS
executable. The viewer scrolls, pages, jumps to sections with the function
keys, searches, goes to a line and writes the text to a file or printer.
selfdoc also previews documents in the terminal and checks them for
their authors.")
find_program(SELFDOC_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SELFDOC_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(TARGET dosreplay)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libunicorn2")
  endif()
endif()
include(CPack)
