# Installs the build into a staging prefix, then configures, builds and runs
# a separate project that finds it with find_package(mivo CONFIG).
# Expects BUILD_DIR, SOURCE_DIR, STAGE_DIR and GENERATOR.
file(REMOVE_RECURSE ${STAGE_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE_DIR}/prefix)
foreach(installed bin/mivo include/mivo/codec_state.h include/mivo/encoder.h
        include/mivo/decoder.h share/man/man1/mivo.1)
  if(NOT EXISTS ${STAGE_DIR}/prefix/${installed} AND NOT EXISTS ${STAGE_DIR}/prefix/${installed}.exe)
    message(FATAL_ERROR "${installed} was not installed")
  endif()
endforeach()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${STAGE_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${STAGE_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${STAGE_DIR}/consumer)
run(${STAGE_DIR}/consumer/consumer)
if(NOT output STREQUAL "ok\n")
  message(FATAL_ERROR "consumer printed: ${output}")
endif()
