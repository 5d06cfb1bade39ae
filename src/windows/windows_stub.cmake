# The Windows viewer stub beside this build: where mingw-w64 is installed,
# the stub-only build of this source tree with the mingw-w64 toolchain (as
# `cmake --preset stub-windows` makes it), in a build folder of its own
# under this one, and its tests. Included from the top-level CMakeLists.txt
# after src/ and tests/. The stub lands in bin/ beside the Linux stubs and is
# installed with it.
if(SELFDOC_STUB_ONLY)
  return()  # a stub-only build makes the one stub of its own compiler
endif()
find_program(SELFDOC_MINGW_CXX x86_64-w64-mingw32-g++)
set(selfdoc_windows_stub_default OFF)
if(SELFDOC_MINGW_CXX AND NOT SELFDOC_FUZZ)
  set(selfdoc_windows_stub_default ON)
endif()
option(SELFDOC_WINDOWS_STUB "Build the Windows console viewer stub with mingw-w64"
  ${selfdoc_windows_stub_default})
if(NOT SELFDOC_WINDOWS_STUB)
  if(NOT SELFDOC_MINGW_CXX)
    message(STATUS "Windows stub skipped: it needs x86_64-w64-mingw32-g++ "
                   "(Debian: g++-mingw-w64-x86-64)")
  elseif(NOT SELFDOC_FUZZ)
    message(STATUS "Windows stub skipped: SELFDOC_WINDOWS_STUB is off")
  endif()
  return()
endif()
if(NOT SELFDOC_MINGW_CXX)
  message(FATAL_ERROR "SELFDOC_WINDOWS_STUB needs x86_64-w64-mingw32-g++ "
    "(Debian: apt-get install g++-mingw-w64-x86-64)")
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
    -DSELFDOC_WERROR=${SELFDOC_WERROR}
    -DSELFDOC_STUB_OUTPUT_DIRECTORY=${PROJECT_BINARY_DIR}/bin
    -DSELFDOC_WINDOWS_TEST_TOOLS=${SELFDOC_TESTS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${SELFDOC_WINDOWS_STUB_PROGRAM} ${PROJECT_BINARY_DIR}/bin/console_state.exe
    ${PROJECT_BINARY_DIR}/bin/cluster_screen.exe
  USES_TERMINAL_BUILD ON)
add_dependencies(selfdoc selfdoc_windows_stub)
install(PROGRAMS ${SELFDOC_WINDOWS_STUB_PROGRAM} DESTINATION ${SELFDOC_INSTALL_PROGRAM_DIR})

if(SELFDOC_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${PROJECT_BINARY_DIR}/tests/windows)
endif()
