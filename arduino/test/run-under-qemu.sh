#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs splash.bmp with this build's mivo --header and holds the sketch's
# splash.bmp.h to what that gives, lays out the Arduino library and its ZIP, unpacks the ZIP
# into a libraries folder as "Add .ZIP Library" would, builds the library's
# Splash example for the Arduino Uno with arduino-builder and runs it on
# qemu's Uno board, reading its serial port. Exits with 0 when the sketch
# prints the original's length and "splash.bmp matches" and
# doc/small-chips.md shows those lines as printed, 1 for anything else,
# and 77, which the test reports as skipped, when arduino-builder, the
# Arduino AVR core, ctags or qemu-system-avr is missing.
#
#   run-under-qemu.sh CMAKE MIVO SOURCE_DIR WORK_DIR VERSION
set -u
cmake=$1
mivo=$2
source=$3
work=$4
version=$5
data=$source/examples/data/splash.bmp
sketch_header=$source/arduino/examples/Splash/splash.bmp.h

. "$source/arduino/test/sketch.sh"
sketch_tools
sketch_header "$sketch_header" "$data" --header
sketch_build Splash
sketch_run 'splash.bmp matches' 'splash.bmp differs'
cat "$serial"
length=$(wc -c <"$data" | tr -d ' ')
if [ $verdict = pass ] && grep -q "^Unpacked $length bytes from" "$serial"; then
  # doc/small-chips.md shows the lines the sketch printed, up to the verdict.
  { echo '```text'; tr -d '\r' <"$serial" | sed '/^splash.bmp matches$/q'; echo '```'; } |
    MIVO_DOC_CHECK=1 "$source/scripts/doc-block.sh" "$source/doc/small-chips.md" arduino-serial ||
    exit 1
  exit 0
fi
echo "no \"Unpacked $length bytes\" and \"splash.bmp matches\" from the sketch (verdict: $verdict)"
exit 1
