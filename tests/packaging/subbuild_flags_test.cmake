# The sub-builds (the viewer stubs, the front program with this machine's
# stub) build as the packager says: configures SOURCE_DIR in BINARY_DIR for
# TARGETS (comma-separated) with PACKAGER_COMPILER, a marker in each of
# CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS and a launcher of its own, runs
# the configure step of each of SUBBUILDS (the ExternalProject targets,
# comma-separated), and finds every marker in every sub-build's commands:
# each compile command has the flag and runs through the launcher, each
# link has the linker flag, and NATIVE_TARGET's sub-build compiles with
# PACKAGER_COMPILER.
foreach(variable SOURCE_DIR BINARY_DIR GENERATOR PACKAGER_COMPILER NATIVE_TARGET
        TARGETS SUBBUILDS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "subbuild_flags_test.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "," ";" targets "${TARGETS}")
string(REPLACE "," ";" subbuilds "${SUBBUILDS}")
set(tree ${BINARY_DIR}/tree)
file(REMOVE_RECURSE ${BINARY_DIR})
file(MAKE_DIRECTORY ${BINARY_DIR})

# Markers that change nothing: a macro no source reads, a symbol no code
# uses, and a launcher that runs the command it is given.
set(compile_marker -DSELFDOC_PACKAGER_FLAG_MARKER=1)
set(link_marker -Wl,--defsym=selfdoc_packager_link_marker=0)
set(launcher ${BINARY_DIR}/selfdoc-packager-launcher)
file(WRITE ${launcher} "#!/bin/sh\nexec \"$@\"\n")
file(CHMOD ${launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${tree} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${PACKAGER_COMPILER} -DCMAKE_BUILD_TYPE=Release -DSELFDOC_TESTS=OFF
          -DSELFDOC_DOSREPLAY=OFF "-DSELFDOC_TARGETS=${targets}"
          -DCMAKE_CXX_FLAGS=${compile_marker} -DCMAKE_EXE_LINKER_FLAGS=${link_marker}
          -DCMAKE_CXX_COMPILER_LAUNCHER=${launcher}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure with the packager's settings failed (${status}):\n${out}${err}")
endif()
set(steps "")
foreach(subbuild IN LISTS subbuilds)
  list(APPEND steps ${subbuild}-configure)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} --target ${steps}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the sub-builds' configures failed (${status}):\n${out}${err}")
endif()

# Each sub-build's folder, from its ExternalProject's configure stamp.
set(folders "")
foreach(target IN LISTS targets)
  if(target MATCHES "^linux-")
    list(APPEND folders ${tree}/stubs/${target})
  elseif(target STREQUAL "windows-x86_64")
    list(APPEND folders ${tree}/stub-windows)
  endif()
endforeach()
list(LENGTH folders folder_count)
list(LENGTH subbuilds subbuild_count)
if(NOT folder_count EQUAL subbuild_count)
  message(FATAL_ERROR "TARGETS ${TARGETS} has ${folder_count} sub-builds, SUBBUILDS ${SUBBUILDS} "
                      "names ${subbuild_count}")
endif()

set(faults "")
foreach(folder IN LISTS folders)
  # Every compile command, and the build rules (Ninja's or Make's) that hold
  # the launcher and the link commands.
  if(NOT EXISTS ${folder}/compile_commands.json)
    list(APPEND faults "${folder}: no compile_commands.json (was it configured?)")
    continue()
  endif()
  file(READ ${folder}/compile_commands.json commands)
  string(JSON count LENGTH "${commands}")
  if(count EQUAL 0)
    list(APPEND faults "${folder}: no compile commands")
  endif()
  math(EXPR last "${count} - 1")
  set(without 0)
  foreach(index RANGE ${last})
    string(JSON command GET "${commands}" ${index} command)
    string(FIND "${command}" "${compile_marker}" found)
    if(found EQUAL -1)
      if(without EQUAL 0)
        set(first "${command}")
      endif()
      math(EXPR without "${without} + 1")
    endif()
  endforeach()
  if(without GREATER 0)
    list(APPEND faults
      "${folder}: ${without} of ${count} compiles without the packager's CMAKE_CXX_FLAGS: ${first}")
  endif()
  file(GLOB_RECURSE rule_files ${folder}/build.ninja ${folder}/CMakeFiles/rules.ninja
    ${folder}/CMakeFiles/*/build.make
    ${folder}/CMakeFiles/*/link.txt)
  set(rules "")
  foreach(file IN LISTS rule_files)
    file(READ ${file} text)
    string(APPEND rules "${text}")
  endforeach()
  foreach(marker IN ITEMS "${link_marker}" "${launcher}")
    string(FIND "${rules}" "${marker}" found)
    if(found EQUAL -1)
      list(APPEND faults "${folder}: ${marker} is in none of its build rules")
    endif()
  endforeach()
endforeach()

file(STRINGS ${tree}/stubs/${NATIVE_TARGET}/CMakeCache.txt compiler REGEX "^CMAKE_CXX_COMPILER:")
string(REGEX REPLACE "^[^=]*=" "" compiler "${compiler}")
if(NOT compiler STREQUAL PACKAGER_COMPILER)
  list(APPEND faults "the ${NATIVE_TARGET} sub-build (with the front program) compiles with \
'${compiler}', not the packager's ${PACKAGER_COMPILER}")
endif()

if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${faults}")
endif()
file(REMOVE_RECURSE ${BINARY_DIR})
