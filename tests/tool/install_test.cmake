# Installs the build in BUILD_DIR into PREFIX (emptied first) and checks the
# installed files: the command, the guide as text and, when
# EXPECT_MANUAL_PROGRAM is true, as a program, the compressed manual pages,
# the copyright file and changelog, the viewer stubs of STUB_RUNNERS
# (TARGET=RUNNER pairs, comma-separated: the stubs the build made, each with
# what runs its programs here: nothing, an emulator, or NOTFOUND) and, when
# EXPECT_DOSREPLAY is true, dosreplay and its page. The installed command
# must check the installed guide clean, list the installed targets, and
# build for each target a program that prints the guide when its output is
# not a terminal; the installed dosreplay must run the guide built for DOS.
foreach(variable BUILD_DIR PREFIX EXPECT_MANUAL_PROGRAM STUB_RUNNERS EXPECT_DOSREPLAY)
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
if(EXPECT_MANUAL_PROGRAM)
  list(APPEND expected bin/selfdoc-manual share/man/man1/selfdoc-manual.1.gz)
endif()
if(EXPECT_DOSREPLAY)
  list(APPEND expected bin/dosreplay share/man/man1/dosreplay.1.gz)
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

file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed and checked: ${expected}")
