#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs splash.bmp with this build's mivo, builds the 8052 firmware with
# SDCC (its default small model) and runs it on ucsim's 8052, whose serial
# port writes to a file; the firmware stops the simulator through its
# interface in external RAM. Exits with 0 when the firmware reports "every
# byte matches" and doc/small-chips.md shows what it printed, 1 for
# anything else, and 77, which the test reports as
# skipped, when sdcc or s51 (sdcc-ucsim) is not installed.
#
#   run-under-ucsim.sh CMAKE MIVO BUILD_DIR
set -u
cmake=$1
mivo=$2
build=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..

for tool in sdcc sdar s51; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the firmware is not built"
    exit 77
  fi
done

rm -rf "$build"
mkdir -p "$build"
cp "$root/examples/data/splash.bmp" "$build/" || exit 1
"$mivo" "$build/splash.bmp" >"$build/mivo.log" 2>&1 || { cat "$build/mivo.log"; exit 1; }
"$cmake" -DINPUT="$root/examples/data/splash.bmp" -DOUTPUT="$build/original.h" \
  -P "$root/examples/firmware/checksum.cmake" || exit 1

flags="-mmcs51 --opt-code-size --std-c99 --Werror"
# The codec as a firmware takes it: every source in one library, of which
# the linker pulls in the modules the program calls.
for source in "$root"/codec/*.c; do
  sdcc $flags -I"$root/codec" -c "$source" -o "$build/$(basename "$source" .c).rel" || exit 1
done
sdar -rc "$build/mivo.lib" "$build"/*.rel || exit 1
sdcc $flags -I"$root/codec" -I"$build" -c "$here/main.c" -o "$build/main.rel" || exit 1
sdcc -mmcs51 "$build/main.rel" "$build/mivo.lib" -o "$build/firmware.ihx" || exit 1

serial=$build/serial.txt
# -G runs the program and quits when it stops; timeout bounds a program
# that never does.
timeout 120 s51 -t 8052 -X 11.0592M -S out="$serial" -I 'if=xram[0xffff]' -G \
  "$build/firmware.ihx" >"$build/ucsim.log" 2>&1 </dev/null
cat "$serial" 2>/dev/null
if grep -q '^every byte matches$' "$serial" 2>/dev/null; then
  # doc/small-chips.md shows what the serial port printed.
  { echo '```text'; cat "$serial"; echo '```'; } |
    MIVO_DOC_CHECK=1 "$root/scripts/doc-block.sh" "$root/doc/small-chips.md" mcs51-serial
  exit
fi
cat "$build/ucsim.log"
echo "no \"every byte matches\" from the simulated 8052"
exit 1
