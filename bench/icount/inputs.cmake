# SPDX-License-Identifier: MIT
# icount_inputs(<out-var> MIVO <mivo> MAKER <mivo_icount_inputs>
#               SIZES <text bytes> <random bytes> <zeros bytes>)
#
# Adds the build rules that make what the benchmark's firmware includes:
# its four inputs (splash.bin, text.bin, random.bin, zeros.bin, written by
# MAKER at the sizes given, the splash whole) with, for each, its bytes and
# its mivo_encode_step_best stream (by MAKER), and the stream mivo writes (by
# MIVO). Sets <out-var> to the listings and <out-var>_DIRS to the folders to
# include them from.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/mivo_listing.cmake)
set(icount_root ${CMAKE_CURRENT_LIST_DIR}/../..)
function(icount_inputs out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MIVO;MAKER" "SIZES")
  list(LENGTH arg_SIZES n)
  if(NOT n EQUAL 3)
    message(FATAL_ERROR "icount_inputs: SIZES takes the bytes of text, random and zeros")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/icount-inputs)
  set(splash ${icount_root}/examples/data/splash.bmp)
  set(text ${icount_root}/bench/data/alice-8k.txt)
  set(made "")
  set(listings "")
  foreach(name splash text random zeros)
    list(APPEND made ${dir}/${name}.bin)
    list(APPEND listings ${dir}/${name}.bin.raw.txt ${dir}/${name}.bin.best.txt)
  endforeach()
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${made} ${listings}
    COMMAND ${arg_MAKER} ${dir} ${splash} ${text} ${arg_SIZES}
    DEPENDS ${arg_MAKER} ${splash} ${text}
    COMMENT "Making the inputs of the instruction-count benchmark"
    VERBATIM)
  foreach(file IN LISTS made)
    mivo_listing(stream ${file} TOOL ${arg_MIVO})
    list(APPEND listings ${stream})
  endforeach()
  set(${out} ${listings} PARENT_SCOPE)
  set(${out}_DIRS ${dir} ${stream_DIR} PARENT_SCOPE)
endfunction()
