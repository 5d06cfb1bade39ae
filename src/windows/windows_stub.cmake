# The Windows viewer stub beside this build, when SELFDOC_TARGETS asks for
# windows-x86_64 (cmake/targets.cmake) and mingw-w64 is installed: the
# stub-only build of this source tree with the mingw-w64 toolchain (as
# `cmake --preset stub-windows` makes it), in a build folder of its own
# under this one (its tests are tests/windows). Included from the top-level
# CMakeLists.txt after src/. The stub lands in bin/ beside the Linux stubs
# and is installed with it.
if(SELFDOC_STUB_ONLY)
  return()  # a stub-only build makes the one stub of its own compiler
endif()
selfdoc_target_requested(windows-x86_64 requested)
if(NOT requested)
  return()
endif()
find_program(SELFDOC_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT SELFDOC_MINGW_CXX)
  selfdoc_target_missing(windows-x86_64 "its compiler x86_64-w64-mingw32-g++ is not found "
                                        "(Debian: g++-mingw-w64-x86-64)")
  return()
endif()

include(ExternalProject)
set(SELFDOC_WINDOWS_STUB_PROGRAM ${PROJECT_BINARY_DIR}/bin/stub-windows-x86_64.exe)
ExternalProject_Add(selfdoc_windows_stub
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/stub-windows
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DSELFDOC_STUB_ONLY=ON
    -DSELFDOC_STUB_OUTPUT_DIRECTORY=${PROJECT_BINARY_DIR}/bin
    -DSELFDOC_WINDOWS_TEST_TOOLS=${SELFDOC_TESTS}
  CMAKE_CACHE_ARGS ${SELFDOC_SUBBUILD_CACHE_ARGS}
  STEP_TARGETS configure
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${SELFDOC_WINDOWS_STUB_PROGRAM} ${PROJECT_BINARY_DIR}/bin/console_state.exe
    ${PROJECT_BINARY_DIR}/bin/cluster_screen.exe
  USES_TERMINAL_BUILD ON)
add_dependencies(selfdoc-tool selfdoc_windows_stub)
selfdoc_target_built(windows-x86_64)
install(PROGRAMS ${SELFDOC_WINDOWS_STUB_PROGRAM} DESTINATION ${SELFDOC_INSTALL_PROGRAM_DIR})
