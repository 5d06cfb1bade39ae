# SELFDOC_TARGETS follows the tool chains installed at each configure, not
# at the first: configures SOURCE_DIR in BINARY_DIR with HIDDEN_PROGRAM (the
# Windows stub's compiler) hidden from CMake's lookups, as on a machine
# without it, then again in the same folder with it in sight, as once it is
# installed.
#   1. SELFDOC_TARGETS=auto, hidden: the configure succeeds with a one-line
#      note naming the target, its compiler and its Debian package
#   2. cpack in that folder refuses to make a package with the gap
#   3. the same folder, the compiler in sight: the target is built
#   4. SELFDOC_TARGETS naming the target, hidden: a configure error naming
#      it (as with all, where with another compiler than GCC dos would fail
#      first)
foreach(variable SOURCE_DIR BINARY_DIR GENERATOR CXX_COMPILER HIDDEN_PROGRAM)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "targets_follow_tool_chains_test.cmake needs -D${variable}=...")
  endif()
endforeach()
get_filename_component(hidden_name ${HIDDEN_PROGRAM} NAME)
get_filename_component(hidden_dir ${HIDDEN_PROGRAM} DIRECTORY)
set(target windows-x86_64)
set(tree ${BINARY_DIR}/tree)
file(REMOVE_RECURSE ${BINARY_DIR})

# The hidden program's folder, as a folder of links to everything else in
# it; CMake searches the real folder (and /bin, /usr/bin, whichever it is
# reached as) no more.
set(shim ${BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${shim})
# (Names that start with a letter, a digit or _: a name such as "[" would
# not keep to one element of a CMake list.)
file(GLOB programs LIST_DIRECTORIES false ${hidden_dir}/[a-zA-Z0-9_]*)
foreach(program IN LISTS programs)
  get_filename_component(name ${program} NAME)
  if(NOT name STREQUAL hidden_name)
    file(CREATE_LINK ${program} ${shim}/${name} SYMBOLIC)
  endif()
endforeach()
set(hidden_path "$ENV{PATH}")
string(REPLACE ":" ";" hidden_path "${hidden_path}")
list(REMOVE_ITEM hidden_path ${hidden_dir} /bin /usr/bin)
list(PREPEND hidden_path ${shim})
string(REPLACE ";" ":" hidden_path "${hidden_path}")
# (An initial cache: a list on the command line would come apart.)
file(WRITE ${BINARY_DIR}/hide.cmake
  "set(CMAKE_IGNORE_PATH \"${hidden_dir};/bin;/usr/bin\" CACHE STRING \"\")\n")
set(hide -C ${BINARY_DIR}/hide.cmake)

# configure(NAME PATH ARGUMENTS...): the configure of the tree, its output in
# NAME_out, NAME_err and its status in NAME_status.
function(configure name path)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PATH=${path}
            ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${tree} -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release -DSELFDOC_TESTS=OFF
            -DSELFDOC_DOSREPLAY=OFF ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  set(${name}_status ${status} PARENT_SCOPE)
  set(${name}_out "${out}${err}" PARENT_SCOPE)
endfunction()

configure(missing ${hidden_path} -DSELFDOC_TARGETS=auto ${hide})
if(NOT missing_status EQUAL 0)
  message(FATAL_ERROR "the configure without ${hidden_name} failed (${missing_status}):\n${missing_out}")
endif()
string(FIND "${missing_out}" "selfdoc: target ${target} left out: its compiler ${hidden_name} \
is not found (Debian: g++-mingw-w64-x86-64)\n" note)
if(note EQUAL -1)
  message(FATAL_ERROR "the configure without ${hidden_name} did not say in a line that it leaves "
                      "out ${target} and what it needs:\n${missing_out}")
endif()
string(REGEX MATCH "selfdoc targets \\([^\n]*" summary "${missing_out}")
if(summary MATCHES "${target}")
  message(FATAL_ERROR "the configure without ${hidden_name} builds ${target}: ${summary}")
endif()

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB WORKING_DIRECTORY ${tree}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
string(REGEX REPLACE "[ \n]+" " " cpack_text "${out}${err}")
# (With another compiler than GCC the build leaves out dos too.)
if(status EQUAL 0 OR NOT cpack_text MATCHES "no package of a build that left out [a-z0-9_, -]*${target}")
  message(FATAL_ERROR "cpack of a build without ${target} did not refuse it (${status}):\n${out}${err}")
endif()

configure(installed "$ENV{PATH}" -DCMAKE_IGNORE_PATH=)
if(NOT installed_status EQUAL 0)
  message(FATAL_ERROR "the configure once ${hidden_name} is there failed:\n${installed_out}")
endif()
string(REGEX MATCH "selfdoc targets \\([^\n]*" summary "${installed_out}")
if(NOT summary MATCHES "${target}")
  message(FATAL_ERROR "the configure once ${hidden_name} is there still leaves out ${target} "
                      "(the first configure's choice kept):\n${installed_out}")
endif()

file(REMOVE_RECURSE ${tree})
configure(required ${hidden_path} -DSELFDOC_TARGETS=${target} ${hide})
# CMake wraps an error's lines.
string(REGEX REPLACE "[ \n]+" " " required_text "${required_out}")
string(FIND "${required_text}" "asks for the target ${target}, but its compiler ${hidden_name} is not found" error)
if(required_status EQUAL 0 OR error EQUAL -1)
  message(FATAL_ERROR "SELFDOC_TARGETS=${target} without ${hidden_name} did not fail naming it "
                      "(${required_status}):\n${required_out}")
endif()
file(REMOVE_RECURSE ${BINARY_DIR})
