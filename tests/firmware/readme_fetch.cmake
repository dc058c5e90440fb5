# SPDX-License-Identifier: MIT
# Takes the README's one ```cmake block that declares mivo with
# FetchContent_Declare, as printed, up to its FetchContent_MakeAvailable
# line, and builds it for a Cortex-M3 in a C-only project with the
# Cortex-M3 example's program. The block's GIT_REPOSITORY and GIT_TAG
# values (everything after the keyword up to a ")", a "#" or the line's
# end) become this checkout and its HEAD commit: the commit is what is
# built, not changes that are not committed. Prints a line that the test
# reports as a skip where git, the cross compiler or qemu is missing.
# Expects README, MIVO, MIVO_SOURCE_DIR, STAGE_DIR and GENERATOR.
foreach(tool git arm-none-eabi-gcc qemu-system-arm)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is not installed: the README's lines are not built")
    return()
  endif()
endforeach()
execute_process(COMMAND ${found_git} -C ${MIVO_SOURCE_DIR} rev-parse HEAD
  RESULT_VARIABLE rc OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message("SKIPPED: ${MIVO_SOURCE_DIR} is not a git checkout: there is no commit to fetch")
  return()
endif()

# The fenced blocks, one list entry each, with their first line.
file(STRINGS ${README} lines)
set(blocks "")
set(block "")
set(in_block FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^```")
    if(in_block)
      string(REPLACE ";" "\\;" block "${block}")
      list(APPEND blocks "${block}")
      set(in_block FALSE)
    else()
      set(block "${line}\n")
      set(in_block TRUE)
    endif()
  elseif(in_block)
    string(APPEND block "${line}\n")
  endif()
endforeach()
set(snippet "")
set(found 0)
foreach(block IN LISTS blocks)
  if(block MATCHES "^```cmake\n" AND block MATCHES "FetchContent_Declare")
    math(EXPR found "${found} + 1")
    string(REGEX REPLACE "^```cmake\n" "" snippet "${block}")
  endif()
endforeach()
if(NOT found EQUAL 1)
  message(FATAL_ERROR "README.md has ${found} ```cmake blocks with FetchContent_Declare, not one")
endif()
if(NOT snippet MATCHES "^(.*FetchContent_MakeAvailable\\([^\n]*\n)")
  message(FATAL_ERROR "the README's block never calls FetchContent_MakeAvailable:\n${snippet}")
endif()
set(snippet "${CMAKE_MATCH_1}")
foreach(keyword GIT_REPOSITORY GIT_TAG)
  if(NOT snippet MATCHES "${keyword}[ \t]+[^)#\n]")
    message(FATAL_ERROR "the README's FetchContent_Declare has no ${keyword} value:\n${snippet}")
  endif()
endforeach()
string(REGEX REPLACE "GIT_REPOSITORY[ \t]+[^)#\n]+" "GIT_REPOSITORY file://${MIVO_SOURCE_DIR} "
  snippet "${snippet}")
string(REGEX REPLACE "GIT_TAG[ \t]+[^)#\n]+" "GIT_TAG ${commit} " snippet "${snippet}")

set(project ${STAGE_DIR}/project)
file(REMOVE_RECURSE ${STAGE_DIR})
set(header "")
if(NOT snippet MATCHES "(^|\n)[ \t]*project\\(")
  set(header "cmake_minimum_required(VERSION 3.25)\nproject(readme_firmware LANGUAGES C)\n")
endif()
file(WRITE ${project}/CMakeLists.txt "${header}${snippet}
include(${MIVO_SOURCE_DIR}/examples/firmware/program.cmake)
")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
endfunction()
message("The README's lines, pointed at this checkout:\n${snippet}")
set(firmware ${STAGE_DIR}/firmware)
# No C++ compiler: the firmware is C.
run(${CMAKE_COMMAND} -S ${project} -B ${firmware} -G ${GENERATOR}
  --toolchain ${MIVO_SOURCE_DIR}/cmake/arm-none-eabi.cmake -DMIVO_ARM_CPU=cortex-m3
  -DCMAKE_CXX_COMPILER=${STAGE_DIR}/no-c++-compiler -DMIVO_TOOL=${MIVO})
run(${CMAKE_COMMAND} --build ${firmware})
execute_process(COMMAND sh ${MIVO_SOURCE_DIR}/examples/firmware/run-under-qemu.sh
    ${firmware}/firmware.elf
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the firmware under qemu ended with ${rc}")
endif()
