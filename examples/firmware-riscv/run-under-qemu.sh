#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures and builds the firmware with the RISC-V cross toolchain, runs
# it on qemu's "virt" board and passes on the status its test device ends
# the emulation with. Exits with 77, which the test reports as skipped, when
# the cross compiler, picolibc or qemu is not installed.
#
#   run-under-qemu.sh CMAKE GENERATOR MIVO BUILD_DIR
set -u
cmake=$1
generator=$2
mivo=$3
build=$4
here=$(cd "$(dirname "$0")" && pwd)

for tool in riscv64-unknown-elf-g++ riscv64-unknown-elf-gcc qemu-system-riscv32; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the firmware is not built"
    exit 77
  fi
done
if ! riscv64-unknown-elf-gcc --specs=picolibc.specs -E -x c /dev/null >/dev/null 2>&1; then
  echo "picolibc for riscv64-unknown-elf is not installed: the firmware is not built"
  exit 77
fi

"$cmake" -S "$here" -B "$build" -G "$generator" \
  --toolchain "$here/../../cmake/riscv32-elf.cmake" \
  --no-warn-unused-cli -DCMAKE_BUILD_TYPE=MinSizeRel -DMIVO_TOOL="$mivo" || exit 1
"$cmake" --build "$build" || exit 1

# The firmware ends the emulation itself; the bound only catches a hang.
timeout 60 qemu-system-riscv32 -M virt -bios none -display none -monitor none \
  -serial stdio -kernel "$build/firmware.elf"
