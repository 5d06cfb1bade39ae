# The Windows viewer stub: a console program for 64-bit Windows with the
# viewer core, the Windows console and file services, and a document slot
# for `selfdoc build` to fill. It is the stub-only build with a compiler for
# Windows (mingw-w64): `cmake --preset stub-windows`, which src/ hands to
# this folder. Statically linked and stripped, it imports from KERNEL32 and
# msvcrt.dll alone; the C runtime's startup and the C++ runtime are left
# out.
#
# Makes SELFDOC_STUB_OUTPUT_DIRECTORY/stub-windows-PROCESSOR.exe.
set(SELFDOC_STUB_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin CACHE PATH "Where the stub is made")
set(SELFDOC_WINDOWS_STUB stub-windows-${CMAKE_SYSTEM_PROCESSOR})
set(SELFDOC_SOURCE ${PROJECT_SOURCE_DIR}/src)
# The core reads the hosted image's UTF-8 text by grapheme cluster.
include(${SELFDOC_SOURCE}/text/unicode_tables.cmake)
selfdoc_unicode_sources(selfdoc_unicode_program_sources)
add_executable(selfdoc_windows_stub
  ${selfdoc_unicode_program_sources}
  ${SELFDOC_SOURCE}/windows/windows_main.cpp
  ${SELFDOC_SOURCE}/windows/windows_runtime.cpp
  ${SELFDOC_DOCUMENT_STUB_SOURCES}
  ${SELFDOC_WINDOWS_CONSOLE_SOURCES}
  ${SELFDOC_SOURCE}/windows/handle_sink.cpp
  ${SELFDOC_DOCUMENT_PLAIN_TEXT_SOURCES}
  ${SELFDOC_CONSOLE_SCREEN_SOURCES}
  ${SELFDOC_CORE_SOURCES})
set_target_properties(selfdoc_windows_stub PROPERTIES
  OUTPUT_NAME ${SELFDOC_WINDOWS_STUB}
  SUFFIX .exe
  RUNTIME_OUTPUT_DIRECTORY ${SELFDOC_STUB_OUTPUT_DIRECTORY})
target_include_directories(selfdoc_windows_stub PRIVATE ${SELFDOC_SOURCE})
target_link_libraries(selfdoc_windows_stub PRIVATE selfdoc_warnings)
# No C++ runtime: no exceptions, no RTTI, no guarded statics, no standard
# C++ headers; small code, and unused sections dropped at the link. No
# debugging data: the slot's initial bytes must stand in the file once.
target_compile_options(selfdoc_windows_stub PRIVATE
  -Os -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdinc++
  -ffunction-sections -g0)
# No C runtime startup either: the entry is selfdocStart. libgcc gives the
# stack probe of large frames; msvcrt.dll the block copies.
# The document slot is the last section (stub_slot.ld).
# No time stamp in the header, so that a build of the same sources makes
# the same file (the header's checksum follows from the rest). A stack of
# 16 MiB reserved (committed as it is used): the console on it keeps two
# screens of the largest size.
target_link_options(selfdoc_windows_stub PRIVATE
  -nostdlib -static -s -Wl,--gc-sections -Wl,-e,selfdocStart -Wl,--subsystem,console
  -Wl,--no-insert-timestamp -Wl,--stack,16777216
  -Wl,-T,${SELFDOC_SOURCE}/windows/stub_slot.ld)
set_property(TARGET selfdoc_windows_stub APPEND PROPERTY LINK_DEPENDS
  ${SELFDOC_SOURCE}/windows/stub_slot.ld)
target_link_libraries(selfdoc_windows_stub PRIVATE kernel32 msvcrt gcc)
set_property(GLOBAL APPEND PROPERTY SELFDOC_INSTALL_EXTRA_PROGRAMS selfdoc_windows_stub)
install(TARGETS selfdoc_windows_stub RUNTIME DESTINATION lib/selfdoc)

# A tool the tests run under wine: it records the console's state around a
# program (tests/windows/console_state.cpp). An ordinary C++ program.
option(SELFDOC_WINDOWS_TEST_TOOLS "Also build the Windows tools of the tests" OFF)
if(SELFDOC_WINDOWS_TEST_TOOLS)
  add_executable(console_state ${PROJECT_SOURCE_DIR}/tests/windows/console_state.cpp)
  target_compile_options(console_state PRIVATE -Wall -Wextra -Werror)
  target_link_options(console_state PRIVATE -municode -static -s)
  set_target_properties(console_state PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${SELFDOC_STUB_OUTPUT_DIRECTORY})
  # Draws grapheme clusters through the Windows console and reads the
  # console's buffer back (tests/windows/cluster_screen.cpp).
  add_executable(cluster_screen ${PROJECT_SOURCE_DIR}/tests/windows/cluster_screen.cpp
    ${SELFDOC_WINDOWS_CONSOLE_SOURCES} ${SELFDOC_CONSOLE_SCREEN_SOURCES})
  target_include_directories(cluster_screen PRIVATE ${SELFDOC_SOURCE})
  target_compile_options(cluster_screen PRIVATE -Wall -Wextra -Werror)
  target_link_options(cluster_screen PRIVATE -municode -static -s)
  set_target_properties(cluster_screen PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${SELFDOC_STUB_OUTPUT_DIRECTORY})
endif()
