# The Unicorn engine, which the DOS emulator harness runs on. Sets
# UNICORN_LIBRARY and UNICORN_INCLUDE_DIR, or stops with how to get it.
find_library(UNICORN_LIBRARY unicorn)
find_path(UNICORN_INCLUDE_DIR unicorn/unicorn.h)
if(NOT UNICORN_LIBRARY OR NOT UNICORN_INCLUDE_DIR)
  message(FATAL_ERROR "the DOS emulator harness needs the Unicorn engine (Debian: libunicorn-dev; "
                      "scripts/install-deps installs it)")
endif()
