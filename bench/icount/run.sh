#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the instruction-count benchmark's firmware with the cross
# toolchain, runs it on an emulated MPS2 AN385 board (a Cortex-M3) with
# qemu logging every executed instruction, and prints the counts as tables;
# fails when the calibration is off or an output is wrong, and with --goals
# also when a goal is missed. Exits with 77, which the test reports as
# skipped, when the cross compiler or qemu is not installed.
#
#   run.sh [--goals] CMAKE GENERATOR MIVO MIVO_ICOUNT_INPUTS MIVO_ICOUNT_REPORT BUILD_DIR
set -uo pipefail
goals=()
if [[ ${1:-} == --goals ]]; then
  goals=(--goals)
  shift
fi
cmake=$1
generator=$2
mivo=$3
inputs_tool=$4
report_tool=$5
build=$6
here=$(cd "$(dirname "$0")" && pwd)

for tool in arm-none-eabi-g++ arm-none-eabi-gcc arm-none-eabi-nm qemu-system-arm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: no instruction counts"
    exit 77
  fi
done

"$cmake" -S "$here" -B "$build" -G "$generator" \
  --toolchain "$here/../../cmake/arm-none-eabi.cmake" --no-warn-unused-cli \
  -DMIVO_ARM_CPU=cortex-m3 -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DMIVO_TOOL="$mivo" -DMIVO_ICOUNT_INPUTS="$inputs_tool" >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
"$cmake" --build "$build" >"$build.build.log" 2>&1 || { cat "$build.build.log"; exit 1; }

elf=$build/icount.elf
# Thumb symbols carry bit 0; the trace has the instruction's address.
address() {
  local a
  a=$(arm-none-eabi-nm "$elf" | awk -v s="$1" '$3 == s { print $1 }')
  [[ -n $a ]] || { echo "no symbol $1 in $elf" >&2; exit 1; }
  printf '%x' $((0x$a & ~1))
}
start=$(address bench_start) || exit 1
stop=$(address bench_stop) || exit 1

echo "Instructions executed on qemu-system-arm -M mps2-an385 (Cortex-M3), the codec at -Os"
echo "($(arm-none-eabi-g++ --version | head -n 1)), counted from qemu's trace of every instruction:"
echo
runs=$build/runs.txt
rm -f "$runs"
# The firmware's own report goes to a file through the semihosting chardev,
# the trace through the pipe; the bound only catches a hang.
timeout 600 qemu-system-arm -M mps2-an385 -display none -serial null -monitor none \
  -chardev file,id=report,path="$runs" \
  -semihosting-config enable=on,target=native,chardev=report \
  -kernel "$elf" -singlestep -d exec,nochain -D /dev/stdout \
  | "$report_tool" "${goals[@]}" "$start" "$stop" "$runs"
status=("${PIPESTATUS[@]}")
if ((status[0] != 0)); then
  echo "icount: the firmware reports a wrong output or a fault (qemu status ${status[0]}):"
  cat "$runs"
  exit 1
fi
exit "${status[1]}"
