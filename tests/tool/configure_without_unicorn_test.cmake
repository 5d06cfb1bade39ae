# Configures a release build of SOURCE_DIR in BINARY_DIR with the folders
# that hold the Unicorn engine (HIDDEN_LIBRARY_DIR, HIDDEN_INCLUDE_DIR)
# hidden from CMake's lookups: the configure succeeds and says that dosreplay
# is skipped and which package brings the engine.
foreach(variable SOURCE_DIR BINARY_DIR GENERATOR CXX_COMPILER HIDDEN_LIBRARY_DIR HIDDEN_INCLUDE_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "configure_without_unicorn_test.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release -DSELFDOC_TESTS=OFF
          -DSELFDOC_DOSREPLAY=AUTO "-DCMAKE_IGNORE_PATH=${HIDDEN_LIBRARY_DIR};${HIDDEN_INCLUDE_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure without Unicorn failed (${status}):\n${out}${err}")
endif()
if(NOT out MATCHES "dosreplay and the DOS program's tests skipped: the Unicorn engine \\(Debian: libunicorn-dev")
  message(FATAL_ERROR "the configure without Unicorn did not say what it skips:\n${out}${err}")
endif()
file(STRINGS ${BINARY_DIR}/CMakeCache.txt lookups REGEX "^UNICORN_(LIBRARY|INCLUDE_DIR):")
if(NOT lookups MATCHES "NOTFOUND")
  message(FATAL_ERROR "the configure found the Unicorn engine although it was hidden: ${lookups}")
endif()
file(REMOVE_RECURSE ${BINARY_DIR})
