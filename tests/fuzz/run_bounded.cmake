# Runs one fuzz target for a fixed number of inputs with a fixed seed.
# -D FUZZER=executable CORPUS=seed folder SCRATCH=folder RUNS=n MAX_LEN=bytes
#
# libFuzzer writes the inputs it keeps into the first corpus folder it is
# given: that is a fresh scratch folder, so the seed corpus stays as it is.
# A crashing input is written to SCRATCH/artifacts/. The targets' own
# temporary folders go to SCRATCH/tmp, so that a crashed run leaves them in
# the build tree, where the next run removes them.
# libFuzzer cuts inputs to MAX_LEN, seeds included: a seed longer than that
# would never be run whole.
file(GLOB seeds ${CORPUS}/*)
foreach(seed ${seeds})
  file(SIZE ${seed} size)
  if(size GREATER MAX_LEN)
    message(FATAL_ERROR "${seed} is ${size} bytes, longer than the ${MAX_LEN} bytes the target is "
                        "given; raise its MAX_LEN in tests/fuzz/CMakeLists.txt")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/corpus ${SCRATCH}/artifacts ${SCRATCH}/tmp)
set(ENV{TMPDIR} ${SCRATCH}/tmp)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=${MAX_LEN} -timeout=30
          -artifact_prefix=${SCRATCH}/artifacts/ -print_final_stats=1
          ${SCRATCH}/corpus ${CORPUS}
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the crashing input is in ${SCRATCH}/artifacts/")
endif()
