# SPDX-License-Identifier: MIT
# Cross build for bare-metal Arm Cortex-M with the GNU Arm Embedded
# toolchain (Debian: gcc-arm-none-eabi, libnewlib-arm-none-eabi and
# libstdc++-arm-none-eabi-dev for the C++ headers).
#
#   cmake --preset cortex-m0
#   cmake --preset cortex-m3
#   cmake -B build/m4 --toolchain cmake/arm-none-eabi.cmake -DMIVO_ARM_CPU=cortex-m4
#
# Every object is built the way firmware builds it: thumb code for the
# chosen core, no hosted library, no exceptions, no RTTI.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(MIVO_ARM_CPU cortex-m0 CACHE STRING "Arm core passed to -mcpu")

find_program(MIVO_ARM_CC arm-none-eabi-gcc REQUIRED)
set(CMAKE_C_COMPILER ${MIVO_ARM_CC})
set(CMAKE_ASM_COMPILER ${MIVO_ARM_CC})
# A firmware in C, and the codec, need no C++ compiler; C++ firmware and
# mivo's own footprint probe take this one where it is installed, unless
# the build names its own.
if(NOT CMAKE_CXX_COMPILER)
  find_program(MIVO_ARM_CXX arm-none-eabi-g++)
  if(MIVO_ARM_CXX)
    set(CMAKE_CXX_COMPILER ${MIVO_ARM_CXX})
  endif()
endif()

# A bare-metal link needs a startup file and a memory map that only the
# firmware itself provides, so the compiler checks stop at a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(MIVO_ARM_FLAGS "-mcpu=${MIVO_ARM_CPU} -mthumb")
set(CMAKE_C_FLAGS_INIT "${MIVO_ARM_FLAGS} -ffreestanding")
set(CMAKE_CXX_FLAGS_INIT "${MIVO_ARM_FLAGS} -ffreestanding -fno-exceptions -fno-rtti")
set(CMAKE_ASM_FLAGS_INIT "${MIVO_ARM_FLAGS}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
