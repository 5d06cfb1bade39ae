# 32-bit x86 Linux with Debian's g++-i686-linux-gnu:
#   cmake --preset stub-i686 (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake)
set(SELFDOC_CROSS_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
