#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures and builds the firmware with the cross toolchain, runs it on an
# emulated MPS2 AN385 board (a Cortex-M3) and passes on its semihosting exit
# status. Exits with 77, which the test reports as skipped, when the cross
# compiler or qemu is not installed.
#
#   run-under-qemu.sh CMAKE GENERATOR MIVO BUILD_DIR
set -u
cmake=$1
generator=$2
mivo=$3
build=$4
here=$(cd "$(dirname "$0")" && pwd)

for tool in arm-none-eabi-g++ arm-none-eabi-gcc qemu-system-arm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the firmware is not built"
    exit 77
  fi
done

"$cmake" -S "$here" -B "$build" -G "$generator" \
  --toolchain "$here/../../cmake/arm-none-eabi.cmake" \
  --no-warn-unused-cli -DMIVO_ARM_CPU=cortex-m3 -DCMAKE_BUILD_TYPE=MinSizeRel -DMIVO_TOOL="$mivo" || exit 1
"$cmake" --build "$build" || exit 1

# The firmware ends the emulation itself; the bound only catches a hang.
timeout 60 qemu-system-arm -M mps2-an385 -display none -serial null -monitor none \
  -semihosting-config enable=on,target=native -kernel "$build/firmware.elf"
