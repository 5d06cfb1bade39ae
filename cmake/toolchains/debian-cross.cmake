# A Debian cross compiler (package g++-<triplet>), for the toolchain files
# beside this one; each sets SELFDOC_CROSS_TRIPLET and CMAKE_SYSTEM_PROCESSOR
# and includes it. Libraries and headers come from the target's own folder
# (/usr/<triplet>), programs from the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${SELFDOC_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SELFDOC_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${SELFDOC_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
