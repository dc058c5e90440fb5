#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs menu.png with this build's mivo --header --image=mono-pages
# --band=8 and holds the Pieces sketch's menu.png.h to what that gives,
# lays out the Arduino library and its ZIP, unpacks the ZIP into a
# libraries folder as "Add .ZIP Library" would, builds the library's
# Pieces example for the Arduino Uno with arduino-builder and runs it on
# qemu's Uno board, reading its serial port. Exits with 0 when the sketch
# prints all 32 pages, each the slice of the picture's converted bytes that
# mivo's round trip wrote (menu.png.dec), and "menu.png drawn"; 1 for
# anything else, and 77, which the test reports as skipped, when
# arduino-builder, the Arduino AVR core, ctags or qemu-system-avr is
# missing.
#
#   pieces-under-qemu.sh CMAKE MIVO SOURCE_DIR WORK_DIR VERSION
set -u
cmake=$1
mivo=$2
source=$3
work=$4
version=$5
data=$source/examples/data/menu.png
sketch_header=$source/arduino/examples/Pieces/menu.png.h

for tool in arduino-builder ctags qemu-system-avr; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the sketch is not built"
    exit 77
  fi
done
if [ ! -f /usr/share/arduino/hardware/arduino/avr/boards.txt ]; then
  echo "the Arduino AVR core is not installed: the sketch is not built"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/asset" "$work/libraries" "$work/sketch-build"

# The header must be what mivo writes for menu.png today.
cp "$data" "$work/asset/" || exit 1
"$mivo" -q --header --image=mono-pages --band=8 "$work/asset/menu.png" >"$work/mivo.log" 2>&1 ||
  { cat "$work/mivo.log"; exit 1; }
if ! cmp -s "$work/asset/menu.png.h" "$sketch_header"; then
  diff "$sketch_header" "$work/asset/menu.png.h"
  echo "arduino/examples/Pieces/menu.png.h is not what mivo packs from menu.png now; write it"
  echo "again: mivo --header --image=mono-pages --band=8 menu.png, then copy menu.png.h beside"
  echo "the sketch"
  exit 1
fi

"$cmake" -DSOURCE_DIR="$source" -DOUTPUT_DIR="$work/library" -DVERSION="$version" \
  -P "$source/arduino/library.cmake" || exit 1
(cd "$work/libraries" && "$cmake" -E tar xf "$work/library/mivo-$version.zip") || exit 1

# As run-under-qemu.sh builds the Splash sketch (Debian 12's packages).
arduino-builder -compile \
  -hardware /usr/share/arduino/hardware -hardware /usr/share/arduino-builder -tools /usr/bin \
  -prefs=compiler.cpp.extra_flags=-DDECIMAL_DIG=17 \
  -fqbn arduino:avr:uno -libraries "$work/libraries" -build-path "$work/sketch-build" \
  "$work/libraries/mivo/examples/Pieces/Pieces.ino" || exit 1
elf=$work/sketch-build/Pieces.ino.elf

serial=$work/serial.txt
qemu-system-avr -M uno -bios "$elf" -nographic -serial stdio -monitor none \
  </dev/null >"$serial" 2>&1 &
qemu=$!
# The board cannot end the emulation: qemu is stopped once the verdict is
# out, or after 60 seconds.
verdict=none
tries=0
while [ $tries -lt 600 ]; do
  if grep -q '^menu.png drawn' "$serial"; then
    verdict=pass
    break
  fi
  if grep -q '^a page of menu.png' "$serial" || ! kill -0 $qemu 2>/dev/null; then
    verdict=fail
    break
  fi
  sleep 0.1
  tries=$((tries + 1))
done
kill $qemu 2>/dev/null
wait $qemu 2>/dev/null
if [ $verdict != pass ]; then
  cat "$serial"
  echo "no \"menu.png drawn\" from the sketch (verdict: $verdict)"
  exit 1
fi

# Page k is bytes 128 k to 128 k + 127 of the picture, in upper-case hex
# as Serial prints it.
od -An -v -tx1 "$work/asset/menu.png.dec" | tr -d ' \n' | tr 'a-f' 'A-F' |
  fold -w 256 | awk '{ print "page " NR - 1 " " $0 }' >"$work/expected.txt"
tr -d '\r' <"$serial" | grep '^page ' >"$work/pages.txt"
if [ "$(wc -l <"$work/expected.txt")" -ne 32 ] || ! cmp -s "$work/expected.txt" "$work/pages.txt"; then
  diff "$work/expected.txt" "$work/pages.txt" | head -n 8
  echo "the pages the sketch drew are not the picture's 32 pages"
  exit 1
fi
echo "Pieces drew the 32 pages of menu.png"
exit 0
