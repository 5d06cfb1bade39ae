# 32-bit Arm Linux, hard float, with Debian's g++-arm-linux-gnueabihf:
#   cmake --preset stub-armhf (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake)
set(SELFDOC_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
