# musl's compiler settings for a machine, as Debian's musl-dev installs
# them (its multiarch folder is the glibc one with musl for gnu): the
# machine's own package, or for another machine the copy that
# scripts/fetch-cross-musl unpacks into SELFDOC_MUSL_ROOT/ARCH. Read by the
# stub's build (stub.cmake) and by the build that makes the stubs
# (linux_stubs.cmake), which decides the C library of each.
#   selfdoc_find_musl_specs(MACHINE VAR)  VAR: the specs file for MACHINE
#                                         (x86_64-linux-gnu ...), or empty
set(SELFDOC_MUSL_ROOT /opt/selfdoc-musl CACHE PATH
  "Where scripts/fetch-cross-musl unpacks Debian's musl for other machines")
function(selfdoc_find_musl_specs machine variable)
  string(REPLACE "-gnu" "-musl" musl_machine "${machine}")
  string(REGEX REPLACE "^i[3-6]86-" "i386-" musl_i386 "${musl_machine}")
  foreach(candidate IN ITEMS ${musl_machine} ${musl_i386})
    file(GLOB fetched ${SELFDOC_MUSL_ROOT}/*/usr/lib/${candidate}/musl-gcc.specs)
    foreach(specs IN ITEMS /usr/lib/${candidate}/musl-gcc.specs ${fetched})
      if(EXISTS ${specs})
        set(${variable} ${specs} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${variable} "" PARENT_SCOPE)
endfunction()
