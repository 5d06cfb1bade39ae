# Installs the build in BUILD_DIR into PREFIX (emptied first) and checks the
# installed files: the command, the guide as text and, when
# EXPECT_MANUAL_PROGRAM is true, as a program, the compressed manual pages,
# the copyright file and changelog and, when EXPECT_DOSREPLAY is true,
# dosreplay and its page. The installed command must check the
# installed guide clean, the guide's program must print it when its output
# is not a terminal, and the installed dosreplay must run the guide built
# for DOS.
foreach(variable BUILD_DIR PREFIX EXPECT_MANUAL_PROGRAM EXPECT_DOSREPLAY)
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

set(expected bin/selfdoc lib/selfdoc/selfdoc-stub share/doc/selfdoc/manual.txt
  share/doc/selfdoc/copyright share/doc/selfdoc/changelog.gz share/man/man1/selfdoc.1.gz)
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

# The installed command finds its stub and builds a working program.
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
