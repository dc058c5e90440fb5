# SPDX-License-Identifier: MIT
# icount_inputs(<out-var> MIVO <mivo> MAKER <mivo_icount_inputs>)
#
# Adds the build rules that make what the benchmark's firmware includes:
# for each of its four inputs the original bytes and the mivo_encode_step_best
# stream (by MAKER, which also writes the two generated inputs), and the
# stream mivo writes (by MIVO). Sets <out-var> to the listings and
# <out-var>_DIRS to the folders to include them from.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/mivo_listing.cmake)
set(icount_root ${CMAKE_CURRENT_LIST_DIR}/../..)
function(icount_inputs out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MIVO;MAKER" "")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/icount-inputs)
  set(files ${icount_root}/examples/data/splash.bmp ${icount_root}/bench/data/alice-8k.txt)
  set(made ${dir}/random-4k.bin ${dir}/zeros-4k.bin)
  set(listings "")
  foreach(file IN LISTS files made)
    get_filename_component(name ${file} NAME)
    list(APPEND listings ${dir}/${name}.raw.txt ${dir}/${name}.best.txt)
  endforeach()
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${made} ${listings}
    COMMAND ${arg_MAKER} ${dir} ${files}
    DEPENDS ${arg_MAKER} ${files}
    COMMENT "Making the inputs of the instruction-count benchmark"
    VERBATIM)
  foreach(file IN LISTS files made)
    mivo_listing(stream ${file} TOOL ${arg_MIVO})
    list(APPEND listings ${stream})
  endforeach()
  set(${out} ${listings} PARENT_SCOPE)
  set(${out}_DIRS ${dir} ${stream_DIR} PARENT_SCOPE)
endfunction()
