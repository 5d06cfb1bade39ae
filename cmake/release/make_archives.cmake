# Packs each machine's stage folder (cmake/release/CMakeLists.txt) into
# OUTPUT/selfdoc-VERSION-linux-MACHINE.tar.gz with its SHA-256 sum beside
# it (.sha256, in sha256sum's form). VERSION is what the x86-64 selfdoc
# says to --version, and the aarch64 tool, run under qemu, must say the
# same. The archive holds bin/, lib/selfdoc/ and share/ at its top, to be
# unpacked into a prefix (/usr/local, ~/.local) or an empty folder; its
# members have the time EPOCH and owner root, in name order, so that one
# commit makes the same archive wherever it is built.
#   cmake -DSTAGES=DIR -DMACHINES="x86_64;aarch64" -DOUTPUT=DIR -DSOURCES=DIR
#         -DQEMU_AARCH64=FILE -DEPOCH=SECONDS -P make_archives.cmake
foreach(variable STAGES MACHINES OUTPUT SOURCES QEMU_AARCH64 EPOCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_archives.cmake needs -D${variable}=...")
  endif()
endforeach()

# The version, from the program itself.
execute_process(COMMAND ${STAGES}/x86_64/stage/bin/selfdoc --version
  OUTPUT_VARIABLE said OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT said MATCHES "^selfdoc ([0-9][0-9A-Za-z.+~-]*)$")
  message(FATAL_ERROR "the release's selfdoc --version said '${said}' (status ${status}), "
                      "not 'selfdoc VERSION'")
endif()
set(version ${CMAKE_MATCH_1})
execute_process(COMMAND ${QEMU_AARCH64} ${STAGES}/aarch64/stage/lib/selfdoc/selfdoc-tool --version
  OUTPUT_VARIABLE said_aarch64 OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT said_aarch64 STREQUAL said)
  message(FATAL_ERROR "the aarch64 tool says '${said_aarch64}' to --version (status ${status}), "
                      "the x86-64 one '${said}'")
endif()

# The licences of the libraries linked into the programs: md4c and zlib
# (from their source packages), glibc and GCC's runtime (the tool), musl
# (the stubs and the front program), beside selfdoc's own copyright file.
set(licenses
  md4c ${SOURCES}/md4c/debian/copyright
  zlib ${SOURCES}/zlib/debian/copyright
  glibc /usr/share/doc/libc6/copyright
  musl /usr/share/doc/musl/copyright)
file(GLOB gcc_copyright /usr/share/doc/gcc-*-base/copyright)
list(SORT gcc_copyright ORDER DESCENDING)
list(GET gcc_copyright 0 gcc_copyright)
list(APPEND licenses gcc-runtime ${gcc_copyright})

file(MAKE_DIRECTORY ${OUTPUT})
foreach(machine IN LISTS MACHINES)
  set(stage ${STAGES}/${machine}/stage)
  # Debian's lintian has no use for an archive.
  file(REMOVE_RECURSE ${stage}/share/lintian)
  set(license_dir ${stage}/share/doc/selfdoc/licenses)
  file(REMOVE_RECURSE ${license_dir})
  file(MAKE_DIRECTORY ${license_dir})
  set(pairs ${licenses})
  while(pairs)
    list(POP_FRONT pairs name file)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "the licence of ${name} (${file}) is missing")
    endif()
    file(COPY_FILE ${file} ${license_dir}/${name})
  endwhile()

  set(name selfdoc-${version}-linux-${machine}.tar.gz)
  set(archive ${OUTPUT}/${name})
  execute_process(
    COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@${EPOCH}
            --mode=go-w --format=gnu -C ${stage} -cf - bin lib share
    COMMAND gzip -9n
    OUTPUT_FILE ${archive}.tmp
    RESULTS_VARIABLE status)
  if(NOT status MATCHES "^0;0$")
    message(FATAL_ERROR "packing ${archive} failed (tar, gzip: ${status})")
  endif()
  file(RENAME ${archive}.tmp ${archive})
  file(SHA256 ${archive} sum)
  file(WRITE ${archive}.sha256 "${sum}  ${name}\n")
  file(SIZE ${archive} size)
  message(STATUS "${archive}: ${size} bytes, SHA-256 ${sum}")
endforeach()
