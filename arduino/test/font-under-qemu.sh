#!/bin/sh
# SPDX-License-Identifier: MIT
# The library's Font example: its misaki.h must be what mivo writes from
# Debian's misaki font now; the sketch is built from the library's ZIP with
# the Arduino tools for an Uno, run on qemu's Uno, and the page it prints
# must be the first eight rows that ART (mivo_font_art, FreeType's own
# bitmaps) draws of the same sentence. Exits 77, a skip, where a tool or
# the font is missing.
#   font-under-qemu.sh CMAKE MIVO SOURCE_DIR WORK_DIR VERSION ART MISAKI DEJAVU
set -u
cmake=$1
mivo=$2
source=$3
work=$4
version=$5
art=$6
misaki=$7
dejavu=$8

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
if [ ! -f "$misaki" ] || [ ! -f "$dejavu" ]; then
  echo "fonts-misaki or fonts-dejavu-core is not installed: the sketch is not built"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/font" "$work/libraries" "$work/sketch-build"
cp "$misaki" "$work/font/misaki" || exit 1
(cd "$work/font" &&
  "$mivo" -q --font=8px --text="$source/examples/firmware-font/sentence.txt" misaki) ||
  exit 1
if ! cmp -s "$work/font/misaki.h" "$source/arduino/examples/Font/misaki.h"; then
  echo "arduino/examples/Font/misaki.h is not what mivo writes from the font now; write it"
  echo "again: mivo --font=8px --text=examples/firmware-font/sentence.txt misaki"
  exit 1
fi

"$cmake" -DSOURCE_DIR="$source" -DOUTPUT_DIR="$work/library" -DVERSION="$version" \
  -P "$source/arduino/library.cmake" || exit 1
(cd "$work/libraries" && "$cmake" -E tar xf "$work/library/mivo-$version.zip") || exit 1
arduino-builder -compile \
  -hardware /usr/share/arduino/hardware -hardware /usr/share/arduino-builder -tools /usr/bin \
  -prefs=compiler.cpp.extra_flags=-DDECIMAL_DIG=17 \
  -fqbn arduino:avr:uno -libraries "$work/libraries" -build-path "$work/sketch-build" \
  "$work/libraries/mivo/examples/Font/Font.ino" || exit 1

serial=$work/serial.txt
qemu-system-avr -M uno -bios "$work/sketch-build/Font.ino.elf" -nographic -serial stdio \
  -monitor none </dev/null >"$serial" 2>&1 &
qemu=$!
tries=0
while [ $tries -lt 600 ] && ! grep -q '^done' "$serial" && kill -0 $qemu 2>/dev/null; do
  sleep 0.1
  tries=$((tries + 1))
done
kill $qemu 2>/dev/null
wait $qemu 2>/dev/null
tr -d '\r' <"$serial" | sed -n '/^[.#]*$/p' | head -n 8 >"$work/printed.txt"
"$art" "$misaki" "$dejavu" | head -n 8 >"$work/expected.txt" || exit 1
cat "$work/printed.txt"
if ! grep -q '^done' "$serial" || ! cmp -s "$work/printed.txt" "$work/expected.txt"; then
  echo "the sketch's page is not FreeType's:"
  cat "$work/expected.txt"
  exit 1
fi
