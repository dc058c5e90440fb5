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

. "$source/arduino/test/sketch.sh"
sketch_tools
sketch_header "$sketch_header" "$data" --header --image=mono-pages --band=8
sketch_build Pieces
sketch_run 'menu.png drawn' 'a page of menu.png'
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
