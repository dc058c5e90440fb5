# SPDX-License-Identifier: MIT
# Builds examples/firmware-scroll for the Cortex-M0 with mivo's toolchain
# file and runs it under qemu's micro:bit: every page it draws, at every
# top row of its scroll, must be the slice of the picture's converted bytes
# (menu.png.dec, which mivo's round trip wrote beside the stream) that the
# window shows there, every frame must have its 8 pages, and it must print
# the RAM it took. Prints a line that the test reports as a skip where the
# cross compiler or qemu is missing.
# Expects MIVO, MIVO_SOURCE_DIR, STAGE_DIR and GENERATOR.
foreach(tool arm-none-eabi-gcc qemu-system-arm)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is not installed: the firmware is not built")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()
set(firmware ${STAGE_DIR}/firmware)
run(${CMAKE_COMMAND} -S ${MIVO_SOURCE_DIR}/examples/firmware-scroll -B ${firmware} -G ${GENERATOR}
  --toolchain ${MIVO_SOURCE_DIR}/cmake/arm-none-eabi.cmake -DMIVO_ARM_CPU=cortex-m0
  -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_COMPILER=${STAGE_DIR}/no-c++-compiler
  -DMIVO_TOOL=${MIVO})
run(${CMAKE_COMMAND} --build ${firmware})
# The firmware ends the emulation itself; the bound only catches a hang.
run(timeout 60 ${found_qemu-system-arm} -M microbit -display none -serial null -monitor none
  -semihosting-config enable=on,target=native -kernel ${firmware}/firmware.elf)

file(READ ${firmware}/packed/menu.png.dec picture HEX)
string(LENGTH "${picture}" hex_digits)
if(NOT hex_digits EQUAL 8192)
  message(FATAL_ERROR "menu.png.dec holds ${hex_digits} hex digits, not 128 x 256 / 8 bytes'")
endif()
string(REGEX MATCHALL "page [0-9]+ [0-9]+ [0-9a-f]+\n" pages "${output}")
list(LENGTH pages count)
if(count LESS 24)
  message(FATAL_ERROR "the firmware drew ${count} pages, fewer than three frames':\n${output}")
endif()
set(tops "")
foreach(line IN LISTS pages)
  string(REGEX MATCH "page ([0-9]+) ([0-9]+) ([0-9a-f]+)" _ "${line}")
  set(top ${CMAKE_MATCH_1})
  set(window_page ${CMAKE_MATCH_2})
  set(drawn ${CMAKE_MATCH_3})
  # The picture's page under this page of the window, 128 bytes from
  # (top / 8 + page) * 128.
  math(EXPR from "(${top} / 8 + ${window_page}) * 256")
  string(SUBSTRING "${picture}" ${from} 256 expected)
  if(NOT drawn STREQUAL expected)
    message(FATAL_ERROR "page ${window_page} of the frame at row ${top} is not the picture's")
  endif()
  list(APPEND tops ${top})
endforeach()
list(REMOVE_DUPLICATES tops)
foreach(top IN LISTS tops)
  string(REGEX MATCHALL "page ${top} [0-7] " frame "${output}")
  list(LENGTH frame frame_pages)
  if(NOT frame_pages EQUAL 8)
    message(FATAL_ERROR "the frame at row ${top} has ${frame_pages} pages, not 8")
  endif()
endforeach()
if(NOT output MATCHES "RAM: ([0-9]+) B of data and bss, ([0-9]+) B of stack, ([0-9]+) B in all")
  message(FATAL_ERROR "the firmware did not print its RAM:\n${output}")
endif()
message("${CMAKE_MATCH_0}; frames at rows ${tops}")
