# The Unicorn engine, which dosreplay and the tests that run the DOS program
# on an emulated PC are built on. SELFDOC_DOSREPLAY says what happens when it
# is missing: AUTO leaves those targets out with a note, ON stops with how to
# get it, OFF does not look for it.
#
#   selfdoc_find_unicorn(<what is left out without it>)
#
# sets SELFDOC_UNICORN_FOUND, and UNICORN_LIBRARY and UNICORN_INCLUDE_DIR
# when it is true.
function(selfdoc_find_unicorn needed_by)
  if(NOT SELFDOC_DOSREPLAY MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "SELFDOC_DOSREPLAY is '${SELFDOC_DOSREPLAY}'; give it AUTO, ON or OFF")
  endif()
  set(SELFDOC_UNICORN_FOUND OFF PARENT_SCOPE)
  if(SELFDOC_DOSREPLAY STREQUAL "OFF")
    message(STATUS "${needed_by} skipped: SELFDOC_DOSREPLAY is OFF")
    return()
  endif()
  find_library(UNICORN_LIBRARY unicorn)
  find_path(UNICORN_INCLUDE_DIR unicorn/unicorn.h)
  if(UNICORN_LIBRARY AND UNICORN_INCLUDE_DIR)
    set(SELFDOC_UNICORN_FOUND ON PARENT_SCOPE)
    return()
  endif()
  set(how "the Unicorn engine (Debian: libunicorn-dev; scripts/install-deps installs it)")
  if(SELFDOC_DOSREPLAY STREQUAL "ON")
    message(FATAL_ERROR "SELFDOC_DOSREPLAY is ON, and ${needed_by} cannot be built without "
                        "${how}; install it, or configure with -DSELFDOC_DOSREPLAY=AUTO to skip "
                        "what needs it")
  endif()
  message(STATUS "${needed_by} skipped: ${how} was not found")
endfunction()
