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

# The header must be what mivo writes for bounce.gif today.
cp "$data" "$work/asset/" || exit 1
"$mivo" -q --header --frames --image=mono-pages "$work/asset/bounce.gif" >"$work/mivo.log" 2>&1 ||
  { cat "$work/mivo.log"; exit 1; }
if ! cmp -s "$work/asset/bounce.gif.h" "$sketch_header"; then
  diff "$sketch_header" "$work/asset/bounce.gif.h" | head -n 8
  echo "arduino/examples/Animation/bounce.gif.h is not what mivo packs from bounce.gif now;"
  echo "write it again: mivo --header --frames --image=mono-pages bounce.gif, then copy"
  echo "bounce.gif.h beside the sketch"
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
  "$work/libraries/mivo/examples/Animation/Animation.ino" || exit 1
elf=$work/sketch-build/Animation.ino.elf

serial=$work/serial.txt
qemu-system-avr -M uno -bios "$elf" -nographic -serial stdio -monitor none \
  </dev/null >"$serial" 2>&1 &
qemu=$!
# The board cannot end the emulation: qemu is stopped once the verdict is
# out, or after 60 seconds.
verdict=none
tries=0
while [ $tries -lt 600 ]; do
  if grep -q '^bounce.gif played' "$serial"; then
    verdict=pass
    break
  fi
  if ! kill -0 $qemu 2>/dev/null; then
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
