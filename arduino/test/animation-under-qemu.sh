#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs bounce.gif with this build's mivo --header --frames
# --image=mono-pages and holds the Animation sketch's bounce.gif.h to what
# that gives, lays out the Arduino library and its ZIP, unpacks the ZIP
# into a libraries folder as "Add .ZIP Library" would, builds the
# library's Animation example for the Arduino Uno with arduino-builder and
# runs it on qemu's Uno board, reading its serial port. Exits with 0 when
# the sketch prints the checksum of every frame of both passes, each that
# of the frame mivo converted (bounce.gif.dec), and "bounce.gif played";
# 1 for anything else, and 77, which the test reports as skipped, when
# arduino-builder, the Arduino AVR core, ctags or qemu-system-avr is
# missing.
#
#   animation-under-qemu.sh CMAKE MIVO SOURCE_DIR WORK_DIR VERSION
set -u
cmake=$1
mivo=$2
source=$3
work=$4
version=$5
data=$source/examples/data/bounce.gif
sketch_header=$source/arduino/examples/Animation/bounce.gif.h

. "$source/arduino/test/sketch.sh"
sketch_tools
sketch_header "$sketch_header" "$data" --header --frames --image=mono-pages
sketch_build Animation
sketch_run 'bounce.gif played'
if [ $verdict != pass ]; then
  cat "$serial"
  echo "no \"bounce.gif played\" from the sketch (verdict: $verdict)"
  exit 1
fi

# Upper-case hex, as Serial prints it.
sh "$source/scripts/frame-checksums.sh" "$work/asset/bounce.gif.dec" 1024 2 |
  awk '{ print $1 " " $2 " " toupper($3) }' >"$work/expected.txt"
tr -d '\r' <"$serial" | grep '^frame ' >"$work/frames.txt"
if [ "$(wc -l <"$work/expected.txt")" -ne 48 ] || ! cmp -s "$work/expected.txt" "$work/frames.txt"; then
  diff "$work/expected.txt" "$work/frames.txt" | head -n 8
  echo "the frames the sketch played are not bounce.gif's 24 frames twice over"
  exit 1
fi
echo "Animation played the 24 frames of bounce.gif twice"
exit 0
