#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs splash.bmp with this build's mivo, builds the STM8 firmware with
# SDCC and runs it on ucsim's STM8S208, whose UART1 writes to a file; the
# firmware stops the simulator through its interface in RAM. Exits with 0
# when the firmware reports "every byte matches" and the bytes it sends
# after that are splash.bmp's and doc/small-chips.md shows the lines
# before them, 1 for anything else, and 77, which the test
# reports as skipped, when sdcc or sstm8 (sdcc-ucsim) is not installed.
#
#   run-under-ucsim.sh CMAKE MIVO BUILD_DIR
set -u
cmake=$1
mivo=$2
build=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
data=$root/examples/data/splash.bmp

for tool in sdcc sdar sstm8; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the firmware is not built"
    exit 77
  fi
done

rm -rf "$build"
mkdir -p "$build"
cp "$data" "$build/" || exit 1
"$mivo" "$build/splash.bmp" >"$build/mivo.log" 2>&1 || { cat "$build/mivo.log"; exit 1; }
"$cmake" -DINPUT="$data" -DOUTPUT="$build/original.h" \
  -P "$root/examples/firmware/checksum.cmake" || exit 1

flags="-mstm8 --opt-code-size --std-c99 --Werror"
# The codec as a firmware takes it: every source in one library, of which
# the linker pulls in the modules the program calls.
for source in "$root"/codec/*.c; do
  sdcc $flags -I"$root/codec" -c "$source" -o "$build/$(basename "$source" .c).rel" || exit 1
done
sdar -rc "$build/mivo.lib" "$build"/*.rel || exit 1
sdcc $flags -I"$root/codec" -I"$build" -c "$here/main.c" -o "$build/main.rel" || exit 1
sdcc -mstm8 "$build/main.rel" "$build/mivo.lib" -o "$build/firmware.ihx" || exit 1

serial=$build/serial.txt
# -G runs the program and quits when it stops; timeout bounds a program
# that never does.
timeout 120 sstm8 -t S208 -S uart=1,out="$serial" -I 'if=rom[0x1000]' -G \
  "$build/firmware.ihx" >"$build/ucsim.log" 2>&1 </dev/null
# The report, then the unpacked bytes after the line that announces them.
marker='the unpacked bytes follow:'
sed "/^$marker\$/q" "$serial" 2>/dev/null
if grep -q '^every byte matches$' "$serial" 2>/dev/null; then
  at=$(grep -a -b -o "^$marker\$" "$serial" | head -n 1 | cut -d: -f1)
  if [ -n "$at" ]; then
    tail -c +$((at + ${#marker} + 2)) "$serial" >"$build/unpacked.bmp"
    if cmp "$build/unpacked.bmp" "$data"; then
      echo "($(wc -c <"$build/unpacked.bmp" | tr -d ' ') bytes, the same as splash.bmp)"
      # doc/small-chips.md shows the lines printed up to the bytes, the
      # stray first character, whatever byte it is, as "?".
      { echo '```text'; LC_ALL=C sed "1s/.*/?/; /^$marker\$/q" "$serial"; echo '```'; } |
        MIVO_DOC_CHECK=1 "$root/scripts/doc-block.sh" "$root/doc/small-chips.md" stm8-serial
      exit
    fi
  fi
  echo "the bytes sent are not splash.bmp"
  exit 1
fi
cat "$build/ucsim.log"
echo "no \"every byte matches\" from the simulated STM8"
exit 1
