# SPDX-License-Identifier: MIT
# Lays out the Arduino library and lists its ZIP: it must hold the folder
# mivo/ with exactly the library's files, library.properties, LICENSE,
# src/ with the codec's headers and C sources and mivo.h, and the examples'
# files, none of them hidden (a tool's settings such as .clang-format).
# Expects SOURCE_DIR, WORK_DIR and VERSION.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT_DIR=${WORK_DIR}
    -DVERSION=${VERSION} -P ${SOURCE_DIR}/arduino/library.cmake
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "laying out the library failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${WORK_DIR}/mivo-${VERSION}.zip
  RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "listing the ZIP failed:\n${error}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "/$")
    list(APPEND files ${entry})
  endif()
endforeach()
list(SORT files)

set(expected mivo/library.properties mivo/LICENSE mivo/src/mivo.h)
file(GLOB codec RELATIVE ${SOURCE_DIR}/codec ${SOURCE_DIR}/codec/*.h ${SOURCE_DIR}/codec/*.c)
foreach(name IN LISTS codec)
  list(APPEND expected mivo/src/${name})
endforeach()
file(GLOB_RECURSE examples RELATIVE ${SOURCE_DIR}/arduino ${SOURCE_DIR}/arduino/examples/*)
foreach(path IN LISTS examples)
  if(NOT path MATCHES "(^|/)\\.")
    list(APPEND expected mivo/${path})
  endif()
endforeach()
list(SORT expected)
if(NOT files STREQUAL expected)
  string(REPLACE ";" "\n  " files "${files}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "mivo-${VERSION}.zip holds\n  ${files}\nand not\n  ${expected}")
endif()
message("mivo-${VERSION}.zip holds the library's files alone")
