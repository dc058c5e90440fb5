# SPDX-License-Identifier: MIT
# Cross build for 8-bit AVR with Debian's gcc-avr, binutils-avr and
# avr-libc (avr-g++ 5.4, which has no C++ standard library; the codec needs
# none).
#
#   cmake --preset atmega328p
#   cmake -B build/mega --toolchain cmake/avr.cmake -DMIVO_AVR_MCU=atmega2560
#
# Every object is built the way firmware builds it: no exceptions, no RTTI.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR avr)

set(MIVO_AVR_MCU atmega328p CACHE STRING "AVR part passed to -mmcu")

find_program(MIVO_AVR_CC avr-gcc REQUIRED)
set(CMAKE_C_COMPILER ${MIVO_AVR_CC})
set(CMAKE_ASM_COMPILER ${MIVO_AVR_CC})
# A firmware in C, and the codec, need no C++ compiler; C++ firmware and
# mivo's own footprint probe take this one where it is installed, unless
# the build names its own.
if(NOT CMAKE_CXX_COMPILER)
  find_program(MIVO_AVR_CXX avr-g++)
  if(MIVO_AVR_CXX)
    set(CMAKE_CXX_COMPILER ${MIVO_AVR_CXX})
  endif()
endif()

# The compiler checks stop at a library: a program for the part is the
# firmware's own business.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_C_FLAGS_INIT "-mmcu=${MIVO_AVR_MCU}")
set(CMAKE_CXX_FLAGS_INIT "-mmcu=${MIVO_AVR_MCU} -fno-exceptions -fno-rtti")
set(CMAKE_ASM_FLAGS_INIT "-mmcu=${MIVO_AVR_MCU}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
