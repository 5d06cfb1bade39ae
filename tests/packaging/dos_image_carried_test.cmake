# A build that carries the DOS image another build made (SELFDOC_DOS_IMAGE,
# as the release's aarch64 build does) writes the DOS programs that build
# writes, and compiles no DOS program of its own:
#   1. SELFDOC_DOS_IMAGE naming a missing file: a configure error naming it
#   2. naming IMAGE (this build's image): the tool builds without the
#      real-mode build (no selfdoc-dos.elf), and its build --dos of DOCUMENT
#      is byte for byte what REFERENCE (this build's selfdoc) makes
foreach(variable SOURCE_DIR BINARY_DIR GENERATOR CXX_COMPILER IMAGE REFERENCE DOCUMENT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "dos_image_carried_test.cmake needs -D${variable}=...")
  endif()
endforeach()
set(tree ${BINARY_DIR}/tree)
file(REMOVE_RECURSE ${BINARY_DIR})

function(configure name image)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${tree} -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release -DSELFDOC_TESTS=OFF
            -DSELFDOC_DOSREPLAY=OFF -DSELFDOC_TARGETS=dos -DSELFDOC_DOS_IMAGE=${image}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  set(${name}_status ${status} PARENT_SCOPE)
  set(${name}_out "${out}${err}" PARENT_SCOPE)
endfunction()

configure(missing ${BINARY_DIR}/no-such-image.bin)
if(missing_status EQUAL 0 OR NOT missing_out MATCHES "SELFDOC_DOS_IMAGE names[ \n]+[^ \n]*no-such-image.bin")
  message(FATAL_ERROR "a missing SELFDOC_DOS_IMAGE did not stop the configure with its name "
                      "(${missing_status}):\n${missing_out}")
endif()

configure(carried ${IMAGE})
if(NOT carried_status EQUAL 0)
  message(FATAL_ERROR "the configure carrying ${IMAGE} failed (${carried_status}):\n${carried_out}")
endif()
if(NOT carried_out MATCHES "selfdoc targets \\(SELFDOC_TARGETS=dos\\): dos\n")
  message(FATAL_ERROR "the configure carrying ${IMAGE} does not build dos:\n${carried_out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} --target selfdoc-tool
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the tool carrying ${IMAGE} failed (${status}):\n${out}")
endif()
# The real-mode build's program and objects (src/dos, src/CMakeLists.txt).
file(GLOB compiled ${tree}/src/dos/selfdoc-dos.elf ${tree}/src/dos/start.o
  ${tree}/src/dos/CMakeFiles/selfdoc_dos_elf.dir ${tree}/src/CMakeFiles/selfdoc_core_freestanding.dir)
if(compiled)
  message(FATAL_ERROR "the build carrying ${IMAGE} compiled a DOS program of its own: ${compiled}")
endif()

foreach(build carried reference)
  if(build STREQUAL "carried")
    set(selfdoc ${tree}/bin/selfdoc)
  else()
    set(selfdoc ${REFERENCE})
  endif()
  execute_process(COMMAND ${selfdoc} build ${DOCUMENT} -o ${BINARY_DIR}/${build}.EXE --dos --quiet
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${selfdoc} build --dos failed (${status}):\n${out}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BINARY_DIR}/carried.EXE
  ${BINARY_DIR}/reference.EXE RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the DOS program of the build carrying ${IMAGE} differs from this build's")
endif()
