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

for tool in arduino-builder ctags qemu-system-avr; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the sketch is not built"
    exit 77
  fi
done
# Debian's arduino-core-avr puts the core where arduino-builder is told to
# look for hardware below.
if [ ! -f /usr/share/arduino/hardware/arduino/avr/boards.txt ]; then
  echo "the Arduino AVR core is not installed: the sketch is not built"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/asset" "$work/libraries" "$work/sketch-build"

# The header must be what mivo writes for splash.bmp today.
cp "$data" "$work/asset/" || exit 1
"$mivo" -q --header "$work/asset/splash.bmp" >"$work/mivo.log" 2>&1 ||
  { cat "$work/mivo.log"; exit 1; }
if ! cmp -s "$work/asset/splash.bmp.h" "$sketch_header"; then
  diff "$sketch_header" "$work/asset/splash.bmp.h"
  echo "arduino/examples/Splash/splash.bmp.h is not what mivo packs from splash.bmp now;"
  echo "write it again: mivo --header splash.bmp, then copy splash.bmp.h beside the sketch"
  exit 1
fi

"$cmake" -DSOURCE_DIR="$source" -DOUTPUT_DIR="$work/library" -DVERSION="$version" \
  -P "$source/arduino/library.cmake" || exit 1
(cd "$work/libraries" && "$cmake" -E tar xf "$work/library/mivo-$version.zip") || exit 1

# Debian 12's Arduino packages: the core and arduino-builder's own platform
# files are under /usr/share, the tools (avr-gcc, ctags) on the PATH, and
# the core's WString.cpp needs DECIMAL_DIG, which Debian's avr-gcc 5.4 does
# not define.
arduino-builder -compile \
  -hardware /usr/share/arduino/hardware -hardware /usr/share/arduino-builder -tools /usr/bin \
  -prefs=compiler.cpp.extra_flags=-DDECIMAL_DIG=17 \
  -fqbn arduino:avr:uno -libraries "$work/libraries" -build-path "$work/sketch-build" \
  "$work/libraries/mivo/examples/Splash/Splash.ino" || exit 1
elf=$work/sketch-build/Splash.ino.elf

serial=$work/serial.txt
qemu-system-avr -M uno -bios "$elf" -nographic -serial stdio -monitor none \
  </dev/null >"$serial" 2>&1 &
qemu=$!
# The board cannot end the emulation: qemu is stopped once the verdict is
# out, or after 60 seconds.
verdict=none
tries=0
while [ $tries -lt 600 ]; do
  if grep -q '^splash.bmp matches' "$serial"; then
    verdict=pass
    break
  fi
  if grep -q '^splash.bmp differs' "$serial" || ! kill -0 $qemu 2>/dev/null; then
    verdict=fail
    break
  fi
  sleep 0.1
  tries=$((tries + 1))
done
kill $qemu 2>/dev/null
wait $qemu 2>/dev/null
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
