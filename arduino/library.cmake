# SPDX-License-Identifier: MIT
# Lays out the Arduino library: OUTPUT_DIR/mivo, the folder the Arduino
# tools take from a sketchbook's libraries folder, and OUTPUT_DIR/
# mivo-VERSION.zip, the same folder for "Add .ZIP Library". Run by the
# `arduino_library` target, or by hand:
#   cmake -DSOURCE_DIR=. -DOUTPUT_DIR=build/arduino -DVERSION=0.1.0 -P arduino/library.cmake
# The codec's C sources go into src/ as they are; the library adds only its
# properties, the umbrella header mivo.h and the example sketch.
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR OUTPUT_DIR VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "library.cmake needs -D${var}=...")
  endif()
endforeach()

set(library ${OUTPUT_DIR}/mivo)
set(here ${SOURCE_DIR}/arduino)
file(REMOVE_RECURSE ${library})
file(MAKE_DIRECTORY ${library}/src)
configure_file(${here}/library.properties.in ${library}/library.properties @ONLY)
file(COPY ${SOURCE_DIR}/LICENSE DESTINATION ${library})
file(GLOB codec_files ${SOURCE_DIR}/codec/*.h ${SOURCE_DIR}/codec/*.c)
if(NOT codec_files)
  message(FATAL_ERROR "no codec sources in ${SOURCE_DIR}/codec")
endif()
file(COPY ${codec_files} ${here}/mivo.h DESTINATION ${library}/src)
# The examples' own files only: not the settings of the tools that work on
# these sources (.clang-format and the like).
file(COPY ${here}/examples DESTINATION ${library} PATTERN ".*" EXCLUDE)

# One folder at the top of the archive, as "Add .ZIP Library" expects; the
# files' times are fixed so that the same sources give the same archive.
set(zip ${OUTPUT_DIR}/mivo-${VERSION}.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=2000-01-01 00:00:00 UTC" mivo
  WORKING_DIRECTORY ${OUTPUT_DIR} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Arduino library: ${library} and ${zip}")
