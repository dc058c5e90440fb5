# SPDX-License-Identifier: MIT
# Configures and builds the host project beside this script, which adds the
# mivo sources with add_subdirectory, and checks that mivo brought the tool
# and the rule but no tests and no install rules: the project's one test
# is all that ctest lists, and it passes.
# Expects MIVO_SOURCE_DIR, WORK_DIR, GENERATOR, COMPILER, CXX_FLAGS and ASSET.
file(REMOVE_RECURSE ${WORK_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(build ${WORK_DIR}/build)
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DMIVO_SOURCE_DIR=${MIVO_SOURCE_DIR} -DASSET=${ASSET})
run(${CMAKE_COMMAND} --build ${build})
run(${CMAKE_CTEST_COMMAND} --test-dir ${build} -N)
if(NOT output MATCHES "Total Tests: 1\n")
  message(FATAL_ERROR "mivo added tests to the project's:\n${output}")
endif()
run(${CMAKE_CTEST_COMMAND} --test-dir ${build} --output-on-failure)
run(${CMAKE_COMMAND} --install ${build} --prefix ${WORK_DIR}/install)
file(GLOB_RECURSE installed ${WORK_DIR}/install/*)
if(installed)
  message(FATAL_ERROR "installing the project installed mivo's files: ${installed}")
endif()
