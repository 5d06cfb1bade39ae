# The targets `selfdoc build` writes programs for, and which of them this
# build makes: SELFDOC_TARGETS, read afresh at every configure, so that a
# tool chain installed after the first configure is found by the next one.
#   auto   every target whose tool chain is found; each one left out gets a
#          one-line note saying what it needs (the default)
#   all    all seven; a missing tool chain is a configure error (the test
#          and package presets)
#   none   no target (what a fuzz build makes: nothing for users)
#   a list (linux-x86_64;web ...): those, each one required
# A build that left a target out on its own (auto) makes no Debian package:
# cmake/package.cmake refuses it, so that a package never lacks a target
# without a word. Included from the top-level CMakeLists.txt before src/.
#
#   selfdoc_target_requested(TARGET VAR)  VAR: is TARGET to be built?
#   selfdoc_target_missing(TARGET WHY...) TARGET's tool chain is missing:
#                                         an error if it was asked for,
#                                         else a note
#   selfdoc_target_built(TARGET)          TARGET is built
#   selfdoc_targets_summary()             one line of what is built;
#                                         sets SELFDOC_TARGETS_BUILT and
#                                         SELFDOC_TARGETS_LEFT_OUT
set(SELFDOC_ALL_TARGETS linux-x86_64 linux-aarch64 linux-armhf linux-i686 windows-x86_64 dos web)
set(SELFDOC_TARGETS auto CACHE STRING
  "The targets to build: auto (those whose tool chain is found, a note for each other), all \
(every one required), none, or a list of linux-x86_64 linux-aarch64 linux-armhf linux-i686 \
windows-x86_64 dos web (each required)")
set_property(CACHE SELFDOC_TARGETS PROPERTY STRINGS auto all none)

# The options that named targets before SELFDOC_TARGETS: a value of theirs
# in the cache (an old build tree, a packager's script) would otherwise be
# ignored without a word.
foreach(old SELFDOC_DOS SELFDOC_STUB_TARGETS SELFDOC_WINDOWS_STUB)
  if(DEFINED CACHE{${old}})
    message(NOTICE "selfdoc: ${old} is no longer read (it was ${${old}}): SELFDOC_TARGETS "
                   "names the targets; removed from the cache")
    unset(${old} CACHE)
  endif()
endforeach()

set(selfdoc_targets_required "")
if(SELFDOC_TARGETS STREQUAL "auto")
  set(selfdoc_targets_requested ${SELFDOC_ALL_TARGETS})
  if(SELFDOC_FUZZ)
    set(selfdoc_targets_requested "")  # a fuzz build makes no programs for users
  endif()
elseif(SELFDOC_TARGETS STREQUAL "all")
  set(selfdoc_targets_requested ${SELFDOC_ALL_TARGETS})
  set(selfdoc_targets_required ${SELFDOC_ALL_TARGETS})
elseif(SELFDOC_TARGETS STREQUAL "none" OR SELFDOC_TARGETS STREQUAL "")
  set(selfdoc_targets_requested "")
else()
  foreach(target IN LISTS SELFDOC_TARGETS)
    if(NOT target IN_LIST SELFDOC_ALL_TARGETS)
      list(JOIN SELFDOC_ALL_TARGETS ", " all)
      message(FATAL_ERROR "SELFDOC_TARGETS names '${target}', which is no target: use auto, all, "
                          "none or a list (separated by ;) of ${all}")
    endif()
  endforeach()
  set(selfdoc_targets_requested ${SELFDOC_TARGETS})
  set(selfdoc_targets_required ${SELFDOC_TARGETS})
  list(REMOVE_DUPLICATES selfdoc_targets_requested)
endif()
set_property(GLOBAL PROPERTY SELFDOC_TARGETS_BUILT "")
set_property(GLOBAL PROPERTY SELFDOC_TARGETS_LEFT_OUT "")

function(selfdoc_target_requested target variable)
  if(target IN_LIST selfdoc_targets_requested)
    set(${variable} ON PARENT_SCOPE)
  else()
    set(${variable} OFF PARENT_SCOPE)
  endif()
endfunction()

function(selfdoc_target_missing target why)
  string(CONCAT why "${why}" ${ARGN})  # the reason may come in pieces
  if(target IN_LIST selfdoc_targets_required)
    message(FATAL_ERROR "SELFDOC_TARGETS=${SELFDOC_TARGETS} asks for the target ${target}, but "
                        "${why}. Install it, or name the targets to build in SELFDOC_TARGETS.")
  endif()
  message(NOTICE "selfdoc: target ${target} left out: ${why}")
  set_property(GLOBAL APPEND PROPERTY SELFDOC_TARGETS_LEFT_OUT "${target}")
endfunction()

function(selfdoc_target_built target)
  set_property(GLOBAL APPEND PROPERTY SELFDOC_TARGETS_BUILT "${target}")
endfunction()

function(selfdoc_targets_summary)
  get_property(built GLOBAL PROPERTY SELFDOC_TARGETS_BUILT)
  get_property(left_out GLOBAL PROPERTY SELFDOC_TARGETS_LEFT_OUT)
  # In the order of SELFDOC_ALL_TARGETS, whatever order the folders ran in.
  set(ordered "")
  foreach(target IN LISTS SELFDOC_ALL_TARGETS)
    if(target IN_LIST built)
      list(APPEND ordered ${target})
    endif()
  endforeach()
  list(JOIN ordered ", " text)
  if(NOT text)
    set(text "none")
  endif()
  message(STATUS "selfdoc targets (SELFDOC_TARGETS=${SELFDOC_TARGETS}): ${text}")
  set(SELFDOC_TARGETS_BUILT ${ordered} PARENT_SCOPE)
  set(SELFDOC_TARGETS_LEFT_OUT ${left_out} PARENT_SCOPE)
endfunction()

# What every sub-build (the viewer stubs, the front program) gets from this
# build, as the initial cache of an ExternalProject (CMAKE_CACHE_ARGS, set
# again at each configure): the packager's flags, linker flags, launchers and
# SELFDOC_WERROR. The compiler is each machine's own (a toolchain file); the
# native machine's build takes this build's compiler when it is GCC
# (src/terminal/linux_stubs.cmake).
set(SELFDOC_SUBBUILD_CACHE_ARGS
  "-DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS:STRING=${CMAKE_EXE_LINKER_FLAGS}"
  "-DSELFDOC_WERROR:BOOL=${SELFDOC_WERROR}")
foreach(launcher CMAKE_CXX_COMPILER_LAUNCHER CMAKE_CXX_LINKER_LAUNCHER)
  if(DEFINED ${launcher})
    # A launcher with arguments is a list: ExternalProject joins the
    # elements after -D... back into one value.
    list(APPEND SELFDOC_SUBBUILD_CACHE_ARGS "-D${launcher}:STRING=${${launcher}}")
  endif()
endforeach()
