# SPDX-License-Identifier: MIT
# Builds examples/firmware-bands for the ATmega328P with mivo's toolchain
# file and runs it in simavr (RUNNER, mivo_simavr_uart, or - where simavr's
# library was not found): the bytes it sends on its UART must be the
# picture's converted bytes, band after band, which mivo's round trip wrote
# beside the stream (colour.png.dec), and the RAM it prints, measured, must
# stay under 1 KB. Prints a line that the test reports as a skip where
# avr-gcc, avr-libc or simavr's library is missing.
# Expects RUNNER, MIVO, MIVO_SOURCE_DIR, STAGE_DIR and GENERATOR.
find_program(avr_gcc avr-gcc)
if(NOT avr_gcc)
  message("SKIPPED: avr-gcc is not installed: the firmware is not built")
  return()
endif()
execute_process(COMMAND ${avr_gcc} -mmcu=atmega328p -include avr/pgmspace.h -E -x c -
  INPUT_FILE /dev/null RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("SKIPPED: avr-libc for avr-gcc is not installed: the firmware is not built")
  return()
endif()
if(RUNNER STREQUAL "-")
  message("SKIPPED: simavr's library (libsimavr-dev) is not installed: the firmware is not run")
  return()
endif()

file(REMOVE_RECURSE ${STAGE_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
endfunction()
set(firmware ${STAGE_DIR}/firmware)
run(${CMAKE_COMMAND} -S ${MIVO_SOURCE_DIR}/examples/firmware-bands -B ${firmware} -G ${GENERATOR}
  --toolchain ${MIVO_SOURCE_DIR}/cmake/avr.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
  -DCMAKE_CXX_COMPILER=${STAGE_DIR}/no-c++-compiler -DMIVO_TOOL=${MIVO})
run(${CMAKE_COMMAND} --build ${firmware})
run(${RUNNER} ${firmware}/firmware.elf ${STAGE_DIR}/uart.bin)

# The bands, then the line of the RAM.
set(picture ${firmware}/packed/colour.png.dec)
file(SIZE ${picture} size)
if(NOT size EQUAL 64800)
  message(FATAL_ERROR "${picture} holds ${size} bytes, not 240 x 135 x 2")
endif()
file(READ ${STAGE_DIR}/uart.bin sent HEX LIMIT ${size})
file(READ ${picture} expected HEX)
if(NOT sent STREQUAL expected)
  message(FATAL_ERROR "the bands the firmware sent are not the picture's bytes")
endif()
file(READ ${STAGE_DIR}/uart.bin report OFFSET ${size})
message("${report}")
if(NOT report MATCHES "\nRAM: ([0-9]+) B of data and bss, ([0-9]+) B of stack, ([0-9]+) B in all\n$")
  message(FATAL_ERROR "the firmware sent something else after the bands: ${report}")
endif()
math(EXPR sum "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
if(NOT sum EQUAL CMAKE_MATCH_3 OR CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "the RAM's figures do not add up: ${report}")
endif()
if(NOT CMAKE_MATCH_3 LESS 1024)
  message(FATAL_ERROR "the firmware took ${CMAKE_MATCH_3} B of RAM, not under 1 KB")
endif()
