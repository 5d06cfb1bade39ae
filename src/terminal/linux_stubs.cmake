# The viewer stubs for Linux that `selfdoc build --target` fills: static
# programs, one for each Linux target of SELFDOC_TARGETS (cmake/targets.cmake:
# a missing compiler is an error or a note), each made by a build of its own
# (src/terminal/stub.cmake, -DSELFDOC_STUB_ONLY=ON) with that machine's
# Debian compiler and this build's flags (SELFDOC_SUBBUILD_CACHE_ARGS). They land in bin/ beside selfdoc, where the command finds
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

# The C library of every stub, decided here at each configure (and handed
# to each stub's build, which configures again when it changes): musl
# where it is found for the machine, else glibc with a note, since the stub
# is then larger; SELFDOC_STUB_LIBC=musl makes a missing musl an error.
include(${PROJECT_SOURCE_DIR}/src/terminal/musl_lookup.cmake)
set(SELFDOC_STUB_LIBC auto CACHE STRING
  "The C library linked into the viewer stubs: auto (musl where installed), musl or glibc")
set_property(CACHE SELFDOC_STUB_LIBC PROPERTY STRINGS auto musl glibc)
if(NOT SELFDOC_STUB_LIBC MATCHES "^(auto|musl|glibc)$")
  message(FATAL_ERROR "SELFDOC_STUB_LIBC is ${SELFDOC_STUB_LIBC}; use auto, musl or glibc")
endif()

set(SELFDOC_NATIVE_STUB "")
set(SELFDOC_FRONT_PROGRAM "")
set(SELFDOC_STUB_PROGRAMS "")
set(SELFDOC_STUB_BUILD_TARGETS "")
foreach(target IN LISTS SELFDOC_LINUX_TARGETS)
  selfdoc_target_requested(${target} requested)
  if(NOT requested)
    continue()
  endif()
  set(machine ${selfdoc_machine_${target}})
  find_program(SELFDOC_CXX_${machine} ${machine}-g++)
  if(NOT SELFDOC_CXX_${machine})
    string(REPLACE "_" "-" package "g++-${machine}")
    selfdoc_target_missing(${target} "its compiler ${machine}-g++ is not found (Debian: ${package})")
    continue()
  endif()
  # The native machine's build takes this build's compiler when it is GCC
  # (a packager's choice of version or wrapper); the stubs need GCC (musl's
  # specs), so with another compiler it is the machine's Debian g++.
  set(compiler_args -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/${machine}.cmake)
  if(target STREQUAL SELFDOC_NATIVE_TARGET AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(compiler_args -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
  endif()
  set(libc ${SELFDOC_STUB_LIBC})
  if(libc STREQUAL "auto")
    selfdoc_find_musl_specs(${machine} specs)
    set(libc glibc)
    if(specs)
      set(libc musl)
    else()
      message(NOTICE "selfdoc: viewer stub ${target} with glibc: no musl for ${machine} "
                     "(${SELFDOC_MUSL_ROOT} or /usr/lib; scripts/fetch-cross-musl unpacks it)")
    endif()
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
      ${compiler_args}
      -DCMAKE_BUILD_TYPE=MinSizeRel
      -DSELFDOC_STUB_OUTPUT_DIRECTORY=${PROJECT_BINARY_DIR}/bin
      -DSELFDOC_STUB_LIBC=${libc}
      -DSELFDOC_MUSL_ROOT=${SELFDOC_MUSL_ROOT}
    CMAKE_CACHE_ARGS ${SELFDOC_SUBBUILD_CACHE_ARGS}
    STEP_TARGETS configure
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
  list(APPEND SELFDOC_STUB_PROGRAMS ${program})
  list(APPEND SELFDOC_STUB_BUILD_TARGETS selfdoc_stub_${target})
  selfdoc_target_built(${target})
  if(target STREQUAL SELFDOC_NATIVE_TARGET)
    set(SELFDOC_NATIVE_STUB ${program})
    set(SELFDOC_FRONT_PROGRAM ${PROJECT_BINARY_DIR}/bin/selfdoc)
  endif()
endforeach()

