# Installs the build in BUILD_DIR into PREFIX (emptied first) and checks the
# installed files: the command, the guide as text and, when
# EXPECT_MANUAL_PROGRAM is true, as a program, the compressed manual pages,
# the copyright file and changelog, the viewer stubs of STUB_RUNNERS
# (TARGET=RUNNER pairs, comma-separated: the stubs the build made, each with
# what runs its programs here: nothing, an emulator, or NOTFOUND), when
# EXPECT_DOSREPLAY is true, dosreplay and its page and, when
# EXPECT_WINDOWS_STUB is true, the Windows viewer stub. The installed
# command must check the installed guide clean, list the installed targets,
# and build for each Linux target a program that prints the guide when its
# output is not a terminal; the installed dosreplay must run the guide built
# for DOS, and the installed Windows stub must be a console program for
# x86-64 Windows with an empty document slot. With EXPECT_FRONT true, the
# command is the front program and the tool is lib/selfdoc/selfdoc-tool;
# the installed command must also view the guide as plain text.
foreach(variable BUILD_DIR PREFIX EXPECT_MANUAL_PROGRAM STUB_RUNNERS EXPECT_DOSREPLAY
        EXPECT_WINDOWS_STUB EXPECT_FRONT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "install_test.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

string(REPLACE "," ";" stub_runners "${STUB_RUNNERS}")
set(stub_targets "")
foreach(pair IN LISTS stub_runners)
  string(REGEX REPLACE "=.*" "" target "${pair}")
  string(REGEX REPLACE "^[^=]*=" "" runner "${pair}")
  list(APPEND stub_targets ${target})
  set(runner_${target} "${runner}")
endforeach()
set(expected bin/selfdoc share/doc/selfdoc/manual.txt share/doc/selfdoc/copyright
  share/doc/selfdoc/changelog.gz share/man/man1/selfdoc.1.gz)
foreach(target IN LISTS stub_targets)
  list(APPEND expected lib/selfdoc/stub-${target})
endforeach()
if(EXPECT_FRONT)
  list(APPEND expected lib/selfdoc/selfdoc-tool)
endif()
if(EXPECT_MANUAL_PROGRAM)
  list(APPEND expected bin/selfdoc-manual share/man/man1/selfdoc-manual.1.gz)
endif()
if(EXPECT_DOSREPLAY)
  list(APPEND expected bin/dosreplay share/man/man1/dosreplay.1.gz)
endif()
set(windows_stub lib/selfdoc/stub-windows-x86_64.exe)
if(EXPECT_WINDOWS_STUB)
  list(APPEND expected ${windows_stub})
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file} OR IS_DIRECTORY ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}\ninstall said:\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/selfdoc check ${PREFIX}/share/doc/selfdoc/manual.txt
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 0 OR NOT out MATCHES ": 0 errors, 0 warnings,")
  message(FATAL_ERROR "the installed selfdoc does not pass the installed guide (${status}):\n${out}${err}")
endif()

execute_process(COMMAND ${PREFIX}/bin/selfdoc view ${PREFIX}/share/doc/selfdoc/manual.txt
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 0 OR NOT out MATCHES "Getting started")
  message(FATAL_ERROR "the installed selfdoc does not view the installed guide (${status}):\n${err}")
endif()

if(EXPECT_MANUAL_PROGRAM)
  execute_process(COMMAND ${PREFIX}/bin/selfdoc-manual
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status EQUAL 0 OR NOT out MATCHES "Getting started")
    message(FATAL_ERROR "the installed guide does not show itself (${status}):\n${err}")
  endif()
endif()

# The installed command lists the installed targets, one a line.
execute_process(COMMAND ${PREFIX}/bin/selfdoc build --list-targets
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed selfdoc cannot list its targets (${status}):\n${err}")
endif()
foreach(target IN LISTS stub_targets)
  if(NOT out MATCHES "(^|\n)${target} +[0-9,]+ bytes")
    message(FATAL_ERROR "the installed selfdoc does not list the target ${target}:\n${out}")
  endif()
endforeach()

# The installed command finds its stubs and builds a working program for
# each target: the default one, and each named.
execute_process(COMMAND ${PREFIX}/bin/selfdoc build ${PREFIX}/share/doc/selfdoc/manual.txt
                        -o ${PREFIX}/built-manual
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed selfdoc cannot build a document (${status}):\n${err}")
endif()
execute_process(COMMAND ${PREFIX}/built-manual
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 0 OR NOT out MATCHES "Getting started")
  message(FATAL_ERROR "a program built by the installed selfdoc does not show its document (${status}):\n${err}")
endif()
foreach(target IN LISTS stub_targets)
  set(program ${PREFIX}/built-manual-${target})
  execute_process(COMMAND ${PREFIX}/bin/selfdoc build ${PREFIX}/share/doc/selfdoc/manual.txt
                          -o ${program} --target ${target}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed selfdoc cannot build for ${target} (${status}):\n${err}")
  endif()
  if(runner_${target} STREQUAL "NOTFOUND")
    message(STATUS "built for ${target}; not run: no emulator for it here")
    continue()
  endif()
  execute_process(COMMAND ${runner_${target}} ${program}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status EQUAL 0 OR NOT out MATCHES "Getting started")
    message(FATAL_ERROR "the program built for ${target} does not show its document (${status}):\n${err}")
  endif()
endforeach()

if(EXPECT_DOSREPLAY)
  execute_process(COMMAND ${PREFIX}/bin/selfdoc build --dos ${PREFIX}/share/doc/selfdoc/manual.txt
                          -o ${PREFIX}/MANUAL.EXE
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed selfdoc cannot build a DOS document (${status}):\n${err}")
  endif()
  execute_process(COMMAND ${PREFIX}/bin/dosreplay ${PREFIX}/MANUAL.EXE --keys Esc --screen text
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status EQUAL 0 OR NOT out MATCHES "Getting started")
    message(FATAL_ERROR "the installed dosreplay does not show the DOS guide (${status}):\n${out}${err}")
  endif()
endif()

if(EXPECT_WINDOWS_STUB)
  # hex_field(VARIABLE HEX OFFSET BYTES): the little-endian number of BYTES
  # bytes at OFFSET of the file whose bytes HEX holds (two digits each).
  function(hex_field variable hex offset bytes)
    set(value 0)
    math(EXPR last "${bytes} - 1")
    foreach(index RANGE ${last})
      math(EXPR digit "(${offset} + ${index}) * 2")
      string(SUBSTRING "${hex}" ${digit} 2 byte)
      math(EXPR value "${value} + (0x${byte} << (8 * ${index}))")
    endforeach()
    set(${variable} ${value} PARENT_SCOPE)
  endfunction()

  file(READ ${PREFIX}/${windows_stub} stub HEX)
  string(LENGTH "${stub}" digits)
  if(digits LESS 1024 OR NOT stub MATCHES "^4d5a")
    message(FATAL_ERROR "the installed ${windows_stub} is no Windows program (no MZ header)")
  endif()
  hex_field(pe_offset "${stub}" 60 4)  # e_lfanew
  math(EXPR pe_digit "${pe_offset} * 2")
  string(SUBSTRING "${stub}" ${pe_digit} 8 signature)
  if(NOT signature STREQUAL "50450000")
    message(FATAL_ERROR "the installed ${windows_stub} has no PE header at ${pe_offset}")
  endif()
  math(EXPR machine_offset "${pe_offset} + 4")
  math(EXPR subsystem_offset "${pe_offset} + 24 + 68")  # in the optional header
  hex_field(machine "${stub}" ${machine_offset} 2)
  hex_field(subsystem "${stub}" ${subsystem_offset} 2)
  if(NOT machine EQUAL 0x8664 OR NOT subsystem EQUAL 3)
    message(FATAL_ERROR "the installed ${windows_stub} is not a console program for x86-64 "
                        "Windows (machine ${machine}, subsystem ${subsystem})")
  endif()
  # The slot: its marker "SELFDOC-SLOT-v1\n" once, and no image yet.
  set(marker 53454c46444f432d534c4f542d76310a)
  string(FIND "${stub}" ${marker} first)
  string(FIND "${stub}" ${marker} last REVERSE)
  math(EXPR misaligned "${first} % 2")
  if(first LESS 0 OR NOT first EQUAL last OR misaligned)
    message(FATAL_ERROR "the installed ${windows_stub} does not hold one document slot")
  endif()
  math(EXPR length_offset "${first} / 2 + 20")
  hex_field(image_length "${stub}" ${length_offset} 4)
  if(NOT image_length EQUAL 0)
    message(FATAL_ERROR "the installed ${windows_stub} holds an image of ${image_length} bytes")
  endif()
endif()

file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed and checked: ${expected}")
