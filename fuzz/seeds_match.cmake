# SPDX-License-Identifier: MIT
# Writes the seeds afresh from the stream vectors and fails unless each is in
# the committed corpus byte for byte, so that the corpus cannot drift from
# the vectors. The corpus may hold more: saved inputs that once found faults.
# Expects MAKE_SEEDS, CORPUS and OUT.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${MAKE_SEEDS} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${MAKE_SEEDS} failed (${rc})")
endif()
file(GLOB_RECURSE seeds RELATIVE ${OUT} ${OUT}/*)
if(NOT seeds)
  message(FATAL_ERROR "no seeds were written")
endif()
foreach(seed IN LISTS seeds)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${seed} ${CORPUS}/${seed}
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "fuzz/corpus/${seed} is missing or stale: run make_fuzz_seeds fuzz/corpus")
  endif()
endforeach()
