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

install(TARGETS selfdoc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program IN LISTS SELFDOC_INSTALL_EXTRA_PROGRAMS)
  install(TARGETS ${program} RUNTIME DESTINATION ${SELFDOC_INSTALL_PROGRAM_DIR})
endforeach()

# The user's guide as a program, made by the selfdoc just built. Defined here
# unless src/ has defined it already; it needs `selfdoc build` and its stub.
if(NOT TARGET selfdoc_manual AND TARGET selfdoc-stub)
  set(SELFDOC_MANUAL_PROGRAM ${PROJECT_BINARY_DIR}/docs/manual)
  add_custom_command(OUTPUT ${SELFDOC_MANUAL_PROGRAM}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
    COMMAND $<TARGET_FILE:selfdoc> build ${PROJECT_SOURCE_DIR}/docs/manual.txt
            -o ${SELFDOC_MANUAL_PROGRAM} --banner "selfdoc ${PROJECT_VERSION} - user's guide"
    DEPENDS selfdoc selfdoc-stub ${PROJECT_SOURCE_DIR}/docs/manual.txt
    COMMENT "Building the user's guide as a program")
  add_custom_target(selfdoc_manual ALL DEPENDS ${SELFDOC_MANUAL_PROGRAM})
  set_target_properties(selfdoc_manual PROPERTIES SELFDOC_PROGRAM ${SELFDOC_MANUAL_PROGRAM})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET selfdoc_manual)
  get_target_property(selfdoc_manual_program selfdoc_manual SELFDOC_PROGRAM)
  install(PROGRAMS ${selfdoc_manual_program} DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "make self-displaying text documents
 selfdoc turns a plain text document, with a small markup of colour codes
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
endif()
include(CPack)
