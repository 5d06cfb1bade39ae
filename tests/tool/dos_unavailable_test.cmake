# `selfdoc build --dos` in a selfdoc built without the DOS program: exit
# status 2, a message that says why and how to get --dos, and no output file.
foreach(variable SELFDOC DOCUMENT SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "dos_unavailable_test.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(output ${SCRATCH}/DOCUMENT.EXE)
execute_process(COMMAND ${SELFDOC} build --dos ${DOCUMENT} -o ${output}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "selfdoc build --dos answered ${status}, not 2:\n${out}${err}")
endif()
if(NOT err MATCHES "--dos is not available: this selfdoc was built without the DOS program"
   OR NOT err MATCHES "SELFDOC_TARGETS")
  message(FATAL_ERROR "selfdoc build --dos did not say why --dos is unavailable:\n${err}")
endif()
file(GLOB left ${SCRATCH}/*)
if(left)
  message(FATAL_ERROR "selfdoc build --dos left files behind: ${left}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
