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

. "$source/arduino/test/sketch.sh"
sketch_tools
if [ ! -f "$misaki" ] || [ ! -f "$dejavu" ]; then
  echo "fonts-misaki or fonts-dejavu-core is not installed: the sketch is not built"
  exit 77
fi
cp "$misaki" "$work/asset/misaki" || exit 1
sketch_header "$source/arduino/examples/Font/misaki.h" "$work/asset/misaki" --font=8px \
  --text="$source/examples/firmware-font/sentence.txt"
sketch_build Font
sketch_run 'done'
tr -d '\r' <"$serial" | sed -n '/^[.#]*$/p' | head -n 8 >"$work/printed.txt"
"$art" "$misaki" "$dejavu" | head -n 8 >"$work/expected.txt" || exit 1
cat "$work/printed.txt"
if [ $verdict != pass ] || ! cmp -s "$work/printed.txt" "$work/expected.txt"; then
  echo "the sketch's page is not FreeType's:"
  cat "$work/expected.txt"
  exit 1
fi
