# SPDX-License-Identifier: MIT
# Builds the page and the npm package with the web preset into BINARY_DIR,
# for the web tests; skipped where emscripten is missing.
#   cmake -DSOURCE_DIR=<mivo> -DBINARY_DIR=<dir> -DFIGURES=<figures.tsv> -P build_site.cmake
find_program(emcc emcc)
if(NOT emcc)
  message("SKIPPED: emscripten's emcc is not installed (apt-get install -y emscripten)")
  return()
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --preset web -B ${BINARY_DIR} -DMIVO_FOOTPRINT_FIGURES=${FIGURES}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the web build did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the web build failed")
endif()
