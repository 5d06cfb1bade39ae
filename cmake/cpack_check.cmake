# Read by cpack before it makes the package (CPACK_PROJECT_CONFIG_FILE of
# cmake/package.cmake), with the CPACK_ variables of the build.
#
# A package never lacks a target without a word: a build that left targets
# out because their tool chains were missing is refused, naming them.
if(CPACK_SELFDOC_TARGETS_LEFT_OUT)
  list(JOIN CPACK_SELFDOC_TARGETS_LEFT_OUT ", " left_out)
  message(FATAL_ERROR "selfdoc: no package of a build that left out ${left_out} (the configure "
                      "said what each needs): install their tool chains and configure again "
                      "(the package preset asks for every target), or name the targets the "
                      "package is to have in SELFDOC_TARGETS")
endif()
# The time of every file and header in the package, unless the packager's
# environment names one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SELFDOC_SOURCE_DATE_EPOCH})
endif()
