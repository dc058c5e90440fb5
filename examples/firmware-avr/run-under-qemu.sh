#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures and builds the firmware with avr-gcc, runs it on qemu's Arduino
# Uno board (an ATmega328P) and reads its verdict from the serial port: the
# board has no way to end the emulation, so qemu is stopped once the
# verdict line is out. Exits with 0 for "every byte matches", 1 for anything
# else (another verdict, no verdict within the bound, a build failure), and
# 77, which the test reports as skipped, when avr-gcc, avr-libc or qemu is
# not installed.
#
#   run-under-qemu.sh CMAKE GENERATOR MIVO BUILD_DIR
set -u
cmake=$1
generator=$2
mivo=$3
build=$4
here=$(cd "$(dirname "$0")" && pwd)

for tool in avr-g++ avr-gcc qemu-system-avr; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the firmware is not built"
    exit 77
  fi
done
if ! echo '#include <avr/pgmspace.h>' | avr-gcc -mmcu=atmega328p -E -x c - >/dev/null 2>&1; then
  echo "avr-libc is not installed: the firmware is not built"
  exit 77
fi

"$cmake" -S "$here" -B "$build" -G "$generator" \
  --toolchain "$here/../../cmake/avr.cmake" \
  --no-warn-unused-cli -DCMAKE_BUILD_TYPE=MinSizeRel -DMIVO_TOOL="$mivo" || exit 1
"$cmake" --build "$build" || exit 1

serial=$build/serial.txt
rm -f "$serial"
qemu-system-avr -M uno -display none -monitor none -chardev file,id=port,path="$serial" \
  -serial chardev:port -bios "$build/firmware.elf" &
qemu=$!
# Up to 60 seconds for the verdict.
verdict=none
tries=0
while [ $tries -lt 600 ]; do
  if grep -q '^every byte matches$' "$serial" 2>/dev/null; then
    verdict=pass
    break
  fi
  if grep -q '^the bytes differ$' "$serial" 2>/dev/null || ! kill -0 $qemu 2>/dev/null; then
    verdict=fail
    break
  fi
  sleep 0.1
  tries=$((tries + 1))
done
kill $qemu 2>/dev/null
wait $qemu 2>/dev/null
cat "$serial" 2>/dev/null
if [ $verdict = pass ]; then
  exit 0
fi
echo "no \"every byte matches\" from the board (verdict: $verdict)"
exit 1
