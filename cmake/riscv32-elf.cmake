# SPDX-License-Identifier: MIT
# Cross build for bare-metal 32-bit RISC-V with Debian's
# gcc-riscv64-unknown-elf, which targets rv32 as well (and
# picolibc-riscv64-unknown-elf for a C library, where a firmware links one).
#
#   cmake --preset rv32imc
#   cmake -B build/rv32 --toolchain cmake/riscv32-elf.cmake -DMIVO_RISCV_ARCH=rv32imac
#
# Every object is built the way firmware builds it: no hosted library, no
# exceptions, no RTTI. The toolchain has no C++ standard library headers,
# which the codec does not need.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR riscv32)

set(MIVO_RISCV_ARCH rv32imc CACHE STRING "RISC-V ISA passed to -march")
set(MIVO_RISCV_ABI ilp32 CACHE STRING "RISC-V ABI passed to -mabi")

find_program(MIVO_RISCV_CC riscv64-unknown-elf-gcc REQUIRED)
set(CMAKE_C_COMPILER ${MIVO_RISCV_CC})
set(CMAKE_ASM_COMPILER ${MIVO_RISCV_CC})
# A firmware in C, and the codec, need no C++ compiler; C++ firmware and
# mivo's own footprint probe take this one where it is installed, unless
# the build names its own.
if(NOT CMAKE_CXX_COMPILER)
  find_program(MIVO_RISCV_CXX riscv64-unknown-elf-g++)
  if(MIVO_RISCV_CXX)
    set(CMAKE_CXX_COMPILER ${MIVO_RISCV_CXX})
  endif()
endif()

# A bare-metal link needs a startup file and a memory map that only the
# firmware itself provides, so the compiler checks stop at a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(MIVO_RISCV_FLAGS "-march=${MIVO_RISCV_ARCH} -mabi=${MIVO_RISCV_ABI}")
set(CMAKE_C_FLAGS_INIT "${MIVO_RISCV_FLAGS} -ffreestanding")
set(CMAKE_CXX_FLAGS_INIT "${MIVO_RISCV_FLAGS} -ffreestanding -fno-exceptions -fno-rtti")
set(CMAKE_ASM_FLAGS_INIT "${MIVO_RISCV_FLAGS}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
