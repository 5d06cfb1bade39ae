# The viewer stubs for Linux that `selfdoc build --target` fills: static
# programs, one for each machine whose compiler is installed, each made by
# a build of its own (src/terminal/stub.cmake, -DSELFDOC_STUB_ONLY=ON) with that machine's
# Debian compiler. They land in bin/ beside selfdoc, where the command finds
# them in a build tree, and are installed into lib/selfdoc. Included from
# the top-level CMakeLists.txt before src/. Sets
#   SELFDOC_NATIVE_TARGET       this machine's target name (linux-x86_64 ...)
#   SELFDOC_NATIVE_STUB         its stub's file, when it is built
#   SELFDOC_FRONT_PROGRAM       the front program bin/selfdoc, built with it
#   SELFDOC_STUB_PROGRAMS       the files of every stub built
#   SELFDOC_STUB_BUILD_TARGETS  the targets that build them
include(ExternalProject)

set(SELFDOC_LINUX_TARGETS linux-x86_64 linux-aarch64 linux-armhf linux-i686)
# Each target's Debian machine (the compilers' prefix, cmake/toolchains/*).
set(selfdoc_machine_linux-x86_64 x86_64-linux-gnu)
set(selfdoc_machine_linux-aarch64 aarch64-linux-gnu)
set(selfdoc_machine_linux-armhf arm-linux-gnueabihf)
set(selfdoc_machine_linux-i686 i686-linux-gnu)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(SELFDOC_NATIVE_TARGET linux-x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(SELFDOC_NATIVE_TARGET linux-aarch64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  set(SELFDOC_NATIVE_TARGET linux-armhf)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(SELFDOC_NATIVE_TARGET linux-i686)
else()
  set(SELFDOC_NATIVE_TARGET "")
endif()

# A fuzz build makes no programs for users, so no stubs.
set(selfdoc_default_stub_targets ${SELFDOC_LINUX_TARGETS})
if(SELFDOC_FUZZ)
  set(selfdoc_default_stub_targets "")
endif()
set(SELFDOC_STUB_TARGETS "${selfdoc_default_stub_targets}" CACHE STRING
  "The Linux targets whose viewer stub is built, each where its compiler is installed")

set(SELFDOC_NATIVE_STUB "")
set(SELFDOC_FRONT_PROGRAM "")
set(SELFDOC_STUB_PROGRAMS "")
set(SELFDOC_STUB_BUILD_TARGETS "")
set(selfdoc_built "")
set(selfdoc_skipped "")
foreach(target IN LISTS SELFDOC_STUB_TARGETS)
  if(NOT target IN_LIST SELFDOC_LINUX_TARGETS)
    message(FATAL_ERROR "SELFDOC_STUB_TARGETS names ${target}; the Linux targets are "
                        "${SELFDOC_LINUX_TARGETS}")
  endif()
  set(machine ${selfdoc_machine_${target}})
  find_program(SELFDOC_CXX_${machine} ${machine}-g++)
  if(NOT SELFDOC_CXX_${machine})
    string(REPLACE "_" "-" package "g++-${machine}")
    list(APPEND selfdoc_skipped "${target} (no ${machine}-g++; Debian: ${package})")
    continue()
  endif()
  set(program ${PROJECT_BINARY_DIR}/bin/stub-${target})
  # The native machine's build makes the front program selfdoc too: a
  # static program like the stub, which shows plain-text documents without
  # loading the tool (src/front).
  set(front OFF)
  set(byproducts ${program})
  if(target STREQUAL SELFDOC_NATIVE_TARGET)
    set(front ON)
    list(APPEND byproducts ${PROJECT_BINARY_DIR}/bin/selfdoc)
  endif()
  ExternalProject_Add(selfdoc_stub_${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/stubs/${target}
    CMAKE_ARGS
      -DSELFDOC_STUB_ONLY=ON
      -DSELFDOC_FRONT=${front}
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/${machine}.cmake
      -DCMAKE_BUILD_TYPE=MinSizeRel
      -DSELFDOC_STUB_OUTPUT_DIRECTORY=${PROJECT_BINARY_DIR}/bin
      -DSELFDOC_WERROR=${SELFDOC_WERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
  list(APPEND SELFDOC_STUB_PROGRAMS ${program})
  list(APPEND SELFDOC_STUB_BUILD_TARGETS selfdoc_stub_${target})
  list(APPEND selfdoc_built ${target})
  if(target STREQUAL SELFDOC_NATIVE_TARGET)
    set(SELFDOC_NATIVE_STUB ${program})
    set(SELFDOC_FRONT_PROGRAM ${PROJECT_BINARY_DIR}/bin/selfdoc)
  endif()
endforeach()

list(JOIN selfdoc_built ", " built)
list(JOIN selfdoc_skipped ", " skipped)
if(built)
  message(STATUS "viewer stubs: ${built}")
endif()
if(skipped)
  message(STATUS "viewer stubs skipped: ${skipped}")
endif()
