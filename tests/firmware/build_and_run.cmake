# SPDX-License-Identifier: MIT
# Builds one of mivo's example firmwares in C (FIRMWARE: firmware,
# firmware-riscv, firmware-avr, or firmware-splash or firmware-display on
# the board of firmware) for its board with mivo's toolchain file,
# taking mivo by one ROUTE, and runs it under qemu:
#   add_subdirectory: the example's own project;
#   FetchContent:     the project beside this script, with the tool from
#                     this build's installed package;
#   package:          the same project, with the codec from a package of
#                     mivo built for the target and installed.
# Configured with a C++ compiler that does not exist and no build type, so
# that anything asking for C++ fails the test, and the codec is what a
# user gets without a flag of their own: decode_step (or DECODER_SYMBOL,
# the decoder's call the firmware makes) must then fit DECODER_BUDGET
# bytes. CPU overrides the Arm core (the MPS2 board runs
# Cortex-M0 code too). Prints a line that the test reports as a skip where
# the cross compiler, its C library or qemu is missing. With EXPECTED_ART,
# the lines of '#' and '.' that the firmware prints must be that file's.
# Expects FIRMWARE, ROUTE, DECODER_BUDGET, BUILD_DIR, MIVO, MIVO_SOURCE_DIR,
# STAGE_DIR and GENERATOR.
set(examples ${MIVO_SOURCE_DIR}/examples)
set(runner ${examples}/${FIRMWARE}/run-under-qemu.sh)
if(FIRMWARE MATCHES "^firmware-(splash|display)$")
  set(runner ${examples}/firmware/run-under-qemu.sh)
endif()
if(FIRMWARE MATCHES "^firmware(-splash|-display)?$")
  set(compiler arm-none-eabi-gcc)
  set(qemu qemu-system-arm)
  set(toolchain arm-none-eabi.cmake)
  if(NOT CPU)
    set(CPU cortex-m3)
  endif()
  set(target_options -DMIVO_ARM_CPU=${CPU})
elseif(FIRMWARE STREQUAL "firmware-riscv")
  set(compiler riscv64-unknown-elf-gcc)
  set(qemu qemu-system-riscv32)
  set(toolchain riscv32-elf.cmake)
  set(target_options -DMIVO_RISCV_ARCH=rv32imc -DMIVO_RISCV_ABI=ilp32)
  set(c_library_check --specs=picolibc.specs -E -x c -)
  set(c_library picolibc)
elseif(FIRMWARE STREQUAL "firmware-avr")
  set(compiler avr-gcc)
  set(qemu qemu-system-avr)
  set(toolchain avr.cmake)
  set(target_options -DMIVO_AVR_MCU=atmega328p)
  set(c_library_check -mmcu=atmega328p -include avr/pgmspace.h -E -x c -)
  set(c_library avr-libc)
else()
  message(FATAL_ERROR "FIRMWARE is ${FIRMWARE}, which is no example firmware")
endif()
foreach(tool ${compiler} ${qemu})
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is not installed: the firmware is not built")
    return()
  endif()
endforeach()
if(c_library_check)
  execute_process(COMMAND ${found_${compiler}} ${c_library_check} INPUT_FILE /dev/null
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message("SKIPPED: ${c_library} for ${compiler} is not installed: the firmware is not built")
    return()
  endif()
endif()

file(REMOVE_RECURSE ${STAGE_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(toolchain ${MIVO_SOURCE_DIR}/cmake/${toolchain})
set(no_cxx -DCMAKE_CXX_COMPILER=${STAGE_DIR}/no-c++-compiler)
set(firmware ${STAGE_DIR}/firmware)
if(ROUTE STREQUAL "add_subdirectory")
  set(project ${examples}/${FIRMWARE})
  set(route_options -DMIVO_TOOL=${MIVO})
elseif(ROUTE STREQUAL "FetchContent")
  set(prefix ${STAGE_DIR}/host-prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  set(project ${CMAKE_CURRENT_LIST_DIR})
  set(route_options -DMIVO_ROUTE=FetchContent -DFIRMWARE=${FIRMWARE}
    -DMIVO_SOURCE_DIR=${MIVO_SOURCE_DIR} -Dmivo_DIR=${prefix}/lib/cmake/mivo)
elseif(ROUTE STREQUAL "package")
  # mivo's own build for the target, the codec alone: no tool, no tests.
  set(prefix ${STAGE_DIR}/target-prefix)
  run(${CMAKE_COMMAND} -S ${MIVO_SOURCE_DIR} -B ${STAGE_DIR}/mivo -G ${GENERATOR}
    --toolchain ${toolchain} ${target_options} ${no_cxx}
    -DMIVO_BUILD_TOOL=OFF -DBUILD_TESTING=OFF)
  run(${CMAKE_COMMAND} --build ${STAGE_DIR}/mivo)
  run(${CMAKE_COMMAND} --install ${STAGE_DIR}/mivo --prefix ${prefix})
  set(project ${CMAKE_CURRENT_LIST_DIR})
  set(route_options -DMIVO_ROUTE=package -DFIRMWARE=${FIRMWARE}
    -DMIVO_SOURCE_DIR=${MIVO_SOURCE_DIR} -Dmivo_DIR=${prefix}/lib/cmake/mivo -DMIVO_TOOL=${MIVO})
else()
  message(FATAL_ERROR "ROUTE is ${ROUTE}, not add_subdirectory, FetchContent or package")
endif()
run(${CMAKE_COMMAND} -S ${project} -B ${firmware} -G ${GENERATOR}
  --toolchain ${toolchain} ${target_options} ${no_cxx} ${route_options})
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

# The decoder as the firmware links it, at the optimization a build without
# a build type gets.
if(NOT DECODER_SYMBOL)
  set(DECODER_SYMBOL decode_step)
endif()
string(REGEX REPLACE "gcc$" "nm" nm ${found_${compiler}})
run(${nm} -S ${firmware}/firmware.elf)
if(NOT output MATCHES "([0-9a-f]+) [Tt] ${DECODER_SYMBOL}\n")
  message(FATAL_ERROR "the firmware has no ${DECODER_SYMBOL}:\n${output}")
endif()
math(EXPR decoder_size "0x${CMAKE_MATCH_1}")
message("${DECODER_SYMBOL}: ${decoder_size} B (at most ${DECODER_BUDGET} B)")
if(decoder_size GREATER DECODER_BUDGET)
  message(FATAL_ERROR "${DECODER_SYMBOL} takes ${decoder_size} B, over ${DECODER_BUDGET} B")
endif()

execute_process(COMMAND sh ${runner} ${firmware}/firmware.elf
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the firmware under qemu ended with ${rc}")
endif()
if(EXPECTED_ART)
  string(REGEX MATCHALL "[#.]+\n" printed "${out}")
  file(STRINGS ${EXPECTED_ART} expected)
  list(TRANSFORM expected APPEND "\n")
  if(NOT printed STREQUAL expected)
    message(FATAL_ERROR "the firmware printed another picture than ${EXPECTED_ART}")
  endif()
endif()
