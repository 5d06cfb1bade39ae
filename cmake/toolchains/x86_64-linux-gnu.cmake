# 64-bit x86 Linux with Debian's g++ for it (the native compiler on an
# x86-64 machine, g++-x86-64-linux-gnu elsewhere):
#   cmake --preset stub-x86_64 (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-linux-gnu.cmake)
set(SELFDOC_CROSS_TRIPLET x86_64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
