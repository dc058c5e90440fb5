# SPDX-License-Identifier: MIT
# Builds examples/firmware-font for a Cortex-M0 with mivo's toolchain file,
# taking mivo by add_subdirectory and this build's mivo for the fonts, runs
# it on qemu's micro:bit, and compares the text art it prints with the same
# text drawn from FreeType's own bitmaps by ART (mivo_font_art). Prints a
# line that the test reports as a skip where the cross compiler, qemu or a
# font is missing.
# Expects MIVO, ART, MISAKI, DEJAVU, MIVO_SOURCE_DIR, STAGE_DIR and GENERATOR.
foreach(tool arm-none-eabi-gcc qemu-system-arm)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is not installed: the firmware is not built")
    return()
  endif()
endforeach()
foreach(font ${MISAKI} ${DEJAVU})
  if(NOT EXISTS ${font})
    message("SKIPPED: ${font} is not installed")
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
run(${CMAKE_COMMAND} -S ${MIVO_SOURCE_DIR}/examples/firmware-font -B ${firmware} -G ${GENERATOR}
  --toolchain ${MIVO_SOURCE_DIR}/cmake/arm-none-eabi.cmake -DMIVO_ARM_CPU=cortex-m0
  -DCMAKE_CXX_COMPILER=${STAGE_DIR}/no-c++-compiler -DMIVO_TOOL=${MIVO}
  -DMIVO_MISAKI_FONT=${MISAKI} -DMIVO_DEJAVU_FONT=${DEJAVU})
run(${CMAKE_COMMAND} --build ${firmware})
run(timeout 60 qemu-system-arm -M microbit -display none -serial null -monitor none
  -semihosting-config enable=on,target=native -kernel ${firmware}/firmware.elf)
set(printed "${output}")
run(${ART} ${MISAKI} ${DEJAVU})
if(NOT printed STREQUAL output)
  message(FATAL_ERROR "The firmware printed\n${printed}\nFreeType's own bitmaps draw\n${output}")
endif()
message("${printed}")
