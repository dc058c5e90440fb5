# SPDX-License-Identifier: MIT
# Installs the host build into a staging prefix, then configures the
# firmware beside this script for a Cortex-M3 with the Arm toolchain file,
# builds it (FetchContent takes MIVO_SOURCE_DIR; the tool comes from the
# staged package) and runs it under qemu. Prints a line that the test
# reports as a skip where the cross compiler or qemu is missing.
# Expects BUILD_DIR, MIVO_SOURCE_DIR, STAGE_DIR and GENERATOR.
foreach(tool arm-none-eabi-gcc arm-none-eabi-g++ qemu-system-arm)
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

set(prefix ${STAGE_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(firmware ${STAGE_DIR}/firmware)
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${firmware} -G ${GENERATOR}
  --toolchain ${MIVO_SOURCE_DIR}/cmake/arm-none-eabi.cmake -DMIVO_ARM_CPU=cortex-m3
  -DMIVO_SOURCE_DIR=${MIVO_SOURCE_DIR} -Dmivo_DIR=${prefix}/lib/cmake/mivo)
run(${CMAKE_COMMAND} --build ${firmware})

# mivo added no tests to the firmware's, and installs nothing into it.
run(${CMAKE_CTEST_COMMAND} --test-dir ${firmware} -N)
if(NOT output MATCHES "Total Tests: 0")
  message(FATAL_ERROR "mivo added tests to the firmware's:\n${output}")
endif()
run(${CMAKE_COMMAND} --install ${firmware} --prefix ${STAGE_DIR}/firmware-install)
file(GLOB_RECURSE installed ${STAGE_DIR}/firmware-install/*)
if(installed)
  message(FATAL_ERROR "installing the firmware installed mivo's files: ${installed}")
endif()

# The firmware ends the emulation itself; the bound only catches a hang.
execute_process(COMMAND qemu-system-arm -M mps2-an385 -display none -serial null -monitor none
    -semihosting-config enable=on,target=native -kernel ${firmware}/firmware.elf
  TIMEOUT 60 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the firmware under qemu ended with ${rc}")
endif()
