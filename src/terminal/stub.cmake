# The viewer stub alone, for one machine: the build configured with
# -DSELFDOC_STUB_ONLY=ON and that machine's compiler (a toolchain file of
# cmake/toolchains), included by the top-level CMakeLists.txt. The stub is a static program that needs nothing on the
# machine it runs on: no C++ library (none of its code uses one), and a C
# library linked in whole: musl where one is installed for the compiler's
# machine (a small program), else the compiler's own glibc. A compiler for
# Windows makes the Windows console stub instead (src/windows/stub.cmake).
#
# Makes SELFDOC_STUB_OUTPUT_DIRECTORY/stub-TARGET, TARGET being the
# machine's target name (linux-x86_64, linux-aarch64, linux-armhf,
# linux-i686), and with -DSELFDOC_FRONT=ON (the native machine's build) the
# front program SELFDOC_STUB_OUTPUT_DIRECTORY/selfdoc, a static program of
# the same kind (src/front/front.cmake).

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE selfdoc_machine OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR selfdoc_machine STREQUAL "")
  message(FATAL_ERROR "cannot ask ${CMAKE_CXX_COMPILER} for its machine (-dumpmachine)")
endif()

# The target name, from the machine the compiler makes programs for.
if(selfdoc_machine MATCHES "^x86_64-.*linux")
  set(selfdoc_target linux-x86_64)
elseif(selfdoc_machine MATCHES "^aarch64-.*linux")
  set(selfdoc_target linux-aarch64)
elseif(selfdoc_machine MATCHES "^arm.*-linux-.*eabihf$")
  set(selfdoc_target linux-armhf)
elseif(selfdoc_machine MATCHES "^i[3-6]86-.*linux")
  set(selfdoc_target linux-i686)
else()
  message(FATAL_ERROR "the viewer stub has no target for the machine ${selfdoc_machine} "
                      "(the compiler ${CMAKE_CXX_COMPILER}): it is made for linux-x86_64, "
                      "linux-aarch64, linux-armhf and linux-i686")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/musl_lookup.cmake)
selfdoc_find_musl_specs(${selfdoc_machine} selfdoc_musl_specs)
string(REPLACE "-gnu" "-musl" selfdoc_musl_machine "${selfdoc_machine}")
set(SELFDOC_STUB_LIBC auto CACHE STRING "The C library linked into the viewer stub: auto (musl where installed), musl or glibc")
set_property(CACHE SELFDOC_STUB_LIBC PROPERTY STRINGS auto musl glibc)
set(selfdoc_libc ${SELFDOC_STUB_LIBC})
if(selfdoc_libc STREQUAL "auto")
  set(selfdoc_libc glibc)
  if(selfdoc_musl_specs)
    set(selfdoc_libc musl)
  endif()
endif()
if(selfdoc_libc STREQUAL "musl" AND NOT selfdoc_musl_specs)
  message(FATAL_ERROR "SELFDOC_STUB_LIBC=musl, but there is no musl for ${selfdoc_machine} "
                      "(/usr/lib/${selfdoc_musl_machine}/musl-gcc.specs or under "
                      "${SELFDOC_MUSL_ROOT}; Debian: musl-dev, or scripts/fetch-cross-musl)")
endif()
if(NOT selfdoc_libc MATCHES "^(musl|glibc)$")
  message(FATAL_ERROR "SELFDOC_STUB_LIBC is ${SELFDOC_STUB_LIBC}; use auto, musl or glibc")
endif()

set(SELFDOC_STUB_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin CACHE PATH "Where the stub is made")
option(SELFDOC_FRONT "Build the front program selfdoc too (the native machine's build)" OFF)
# The core, the terminal console with the POSIX files and the program that
# shows a document: what the stub and the front program share. None of it
# uses the C++ library, so neither links one.
set(src ${PROJECT_SOURCE_DIR}/src)
# The core reads the hosted image's UTF-8 text by grapheme cluster.
include(${src}/text/unicode_tables.cmake)
selfdoc_unicode_sources(selfdoc_unicode_program_sources)
set(selfdoc_terminal_program_sources ${SELFDOC_CORE_SOURCES} ${selfdoc_unicode_program_sources}
  ${SELFDOC_TEXT_SINK_SOURCES}
  ${SELFDOC_POSIX_VIEWER_SOURCES}
  ${SELFDOC_CONSOLE_SCREEN_SOURCES}
  ${SELFDOC_CONSOLE_SGR_SOURCES}
  ${SELFDOC_TERMINAL_SOURCES}
  ${SELFDOC_DOCUMENT_PLAIN_TEXT_SOURCES}
  ${src}/terminal/cxx_runtime.cpp)

# Code for size, optimised across files at link time (a call into
# another file inlined or dropped as within one), switches by compares
# rather than jump tables, and on x86 data aligned as the ABI asks rather
# than to 32 bytes for vector loads: the x86-64 stub had 52,416 bytes
# before the slot with -Os alone, 49,652 with these (bench/stubs).
set(selfdoc_stub_size_flags -Oz -flto -fno-jump-tables)
if(selfdoc_target MATCHES "^linux-(x86_64|i686)$")
  list(APPEND selfdoc_stub_size_flags -malign-data=abi)
endif()

# A static terminal program of `name` (the file OUTPUT_NAME in
# SELFDOC_STUB_OUTPUT_DIRECTORY) from the shared sources and its own.
function(selfdoc_static_terminal_program name output)
  add_executable(${name} ${selfdoc_terminal_program_sources} ${ARGN})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${output}
    RUNTIME_OUTPUT_DIRECTORY ${SELFDOC_STUB_OUTPUT_DIRECTORY}
    POSITION_INDEPENDENT_CODE OFF)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE selfdoc_warnings)
  # Without the C++ library: none of its headers, no exceptions, no RTTI, no
  # guarded statics; small code, and the unused parts left out at link time.
  target_compile_options(${name} PRIVATE
    -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-pie -ffunction-sections -fdata-sections -g0 ${selfdoc_stub_size_flags})
  # No read-only relocations, code sharing pages with read-only data, and
  # data placed right after the code in the file (a common page size below
  # the real one; the segments keep the largest page size's alignment, on
  # aarch64 64 KiB for the kernels that use it): a static program has no
  # relocations to protect, and each saves padding to a page boundary.
  target_link_options(${name} PRIVATE ${selfdoc_stub_size_flags} -static -no-pie -nodefaultlibs
    -Wl,--gc-sections -s -Wl,-z,norelro -Wl,-z,noseparate-code -Wl,-z,common-page-size=1024)
  if(selfdoc_libc STREQUAL "musl")
    target_compile_options(${name} PRIVATE -specs=${selfdoc_musl_specs})
    target_link_options(${name} PRIVATE -specs=${selfdoc_musl_specs})
    target_link_libraries(${name} PRIVATE c gcc)
  else()
    # glibc's static library refers to the unwinder (thread cancellation).
    target_link_libraries(${name} PRIVATE -Wl,--start-group c gcc gcc_eh -Wl,--end-group)
  endif()
endfunction()

# The stub, with the document slot last in its file (stub_slot.ld).
selfdoc_static_terminal_program(selfdoc_stub stub-${selfdoc_target}
  ${SELFDOC_DOCUMENT_STUB_SOURCES} ${src}/terminal/stub_main.cpp)
target_link_options(selfdoc_stub PRIVATE -Wl,-T,${src}/terminal/stub_slot.ld)
set_property(TARGET selfdoc_stub APPEND PROPERTY LINK_DEPENDS ${src}/terminal/stub_slot.ld)

# The front program `selfdoc`, a static terminal program too (src/front).
if(SELFDOC_FRONT)
  include(${src}/front/front.cmake)
endif()

if(selfdoc_libc STREQUAL "musl")
  message(STATUS "viewer stub ${selfdoc_target}: static, with musl (${selfdoc_musl_specs}; ${CMAKE_CXX_COMPILER})")
else()
  message(STATUS "viewer stub ${selfdoc_target}: static, with glibc (${CMAKE_CXX_COMPILER}; "
                 "no musl found: scripts/fetch-cross-musl)")
endif()

# Installed alone, into the folder where selfdoc looks for its stubs.
install(TARGETS selfdoc_stub RUNTIME DESTINATION lib/selfdoc)
