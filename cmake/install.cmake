# Installation and the Debian package: the selfdoc command, its helper
# programs, dosreplay, the user's guide (as text and as a built program),
# the manual pages, the copyright file and the changelog. Included from the
# top-level CMakeLists.txt after src/; the Debian package is cmake/package.cmake.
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
# Every viewer stub the build made (src/terminal/linux_stubs.cmake). A stub built
# alone (SELFDOC_STUB_ONLY) installs itself (src/terminal/stub.cmake, src/windows/stub.cmake) and never comes here.
foreach(program IN LISTS SELFDOC_STUB_PROGRAMS)
  install(PROGRAMS ${program} DESTINATION ${SELFDOC_INSTALL_PROGRAM_DIR})
endforeach()

# With the front program, selfdoc is the front and the tool lives in
# lib/selfdoc, where the front runs it from.
if(SELFDOC_FRONT_PROGRAM)
  install(PROGRAMS ${SELFDOC_FRONT_PROGRAM} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS selfdoc-tool RUNTIME DESTINATION ${SELFDOC_INSTALL_PROGRAM_DIR})
else()
  install(TARGETS selfdoc-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# dosreplay, a command for users too (README, docs/dos.md), when the
# Unicorn engine was there to build it.
if(TARGET dosreplay)
  install(TARGETS dosreplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guide as a program, once the build defines the target that makes it;
# the target names the file it makes in its SELFDOC_PROGRAM property. A
# program belongs in bin/, not in share/doc/ with the guide's text.
if(TARGET selfdoc_manual)
  get_target_property(selfdoc_manual_program selfdoc_manual SELFDOC_PROGRAM)
  if(NOT selfdoc_manual_program)
    message(FATAL_ERROR "the target selfdoc_manual does not name its program in SELFDOC_PROGRAM")
  endif()
  install(PROGRAMS ${selfdoc_manual_program} DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME selfdoc-manual)
  # Nothing to strip: it is a stripped stub with the document, ending
  # after it, without section headers (which strip would need).
endif()

# The manual pages, compressed as Debian wants them (gzip -9n: no name or
# time stamp, so that the same page makes the same file). selfdoc-manual's
# page is selfdoc's, which lists it among its files.
find_program(SELFDOC_GZIP gzip REQUIRED)
set(selfdoc_man_dir ${PROJECT_BINARY_DIR}/man)
set(selfdoc_man_pages selfdoc)
if(TARGET dosreplay)
  list(APPEND selfdoc_man_pages dosreplay)
endif()
set(selfdoc_compressed_pages)
foreach(page IN LISTS selfdoc_man_pages)
  add_custom_command(OUTPUT ${selfdoc_man_dir}/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${selfdoc_man_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/${page}.1 ${selfdoc_man_dir}/${page}.1
    COMMAND ${SELFDOC_GZIP} -9nf ${selfdoc_man_dir}/${page}.1
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND selfdoc_compressed_pages ${selfdoc_man_dir}/${page}.1.gz)
endforeach()
add_custom_target(selfdoc_man_pages ALL DEPENDS ${selfdoc_compressed_pages})
install(FILES ${selfdoc_compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET selfdoc_manual)
  file(MAKE_DIRECTORY ${selfdoc_man_dir})
  file(CREATE_LINK selfdoc.1.gz ${selfdoc_man_dir}/selfdoc-manual.1.gz SYMBOLIC)
  install(FILES ${selfdoc_man_dir}/selfdoc-manual.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The package's copyright file and changelog (share/doc/selfdoc). The
# changelog's latest entry must be this version's.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog selfdoc_changelog_top LIMIT_COUNT 1)
if(NOT selfdoc_changelog_top MATCHES "^selfdoc \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog does not start with an entry for ${PROJECT_VERSION}: "
                      "add one (its first line now: ${selfdoc_changelog_top})")
endif()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
          ${PROJECT_BINARY_DIR}/changelog
  COMMAND ${SELFDOC_GZIP} -9nf ${PROJECT_BINARY_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(selfdoc_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is to take as meant: the static stubs, some for other machines.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME selfdoc)
