# SPDX-License-Identifier: MIT
# What the tests of the library's examples share, sourced by each of them
# with $cmake, $mivo, $source, $work and $version set: the tools a sketch
# needs, the header beside it held to what mivo writes today, the library
# laid out and unpacked from its ZIP as "Add .ZIP Library" would, the
# sketch built for the Arduino Uno with Debian 12's arduino-builder, and
# run on qemu's Uno board with its serial port read.

# Exits with 77, which the tests report as skipped, where a tool is missing.
sketch_tools() {
  for tool in arduino-builder ctags qemu-system-avr; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is not installed: the sketch is not built"
      exit 77
    fi
  done
  # Debian's arduino-core-avr puts the core where arduino-builder is told
  # to look for hardware below.
  if [ ! -f /usr/share/arduino/hardware/arduino/avr/boards.txt ]; then
    echo "the Arduino AVR core is not installed: the sketch is not built"
    exit 77
  fi
  rm -rf "$work"
  mkdir -p "$work/asset" "$work/libraries" "$work/sketch-build"
}

# sketch_header HEADER INPUT OPTION...: packs a copy of INPUT in
# $work/asset with mivo and the options, and fails unless its NAME.h is
# the sketch's HEADER.
sketch_header() {
  want=$1
  input=$2
  shift 2
  name=${input##*/}
  [ "$input" -ef "$work/asset/$name" ] || cp "$input" "$work/asset/" || exit 1
  (cd "$work/asset" && "$mivo" -q "$@" "$name") >"$work/mivo.log" 2>&1 ||
    { cat "$work/mivo.log"; exit 1; }
  if ! cmp -s "$work/asset/$name.h" "$want"; then
    diff "$want" "$work/asset/$name.h" | head -n 8
    echo "${want#"$source"/} is not what mivo writes from $name now; write it again:"
    echo "mivo $* $name, then copy $name.h beside the sketch"
    exit 1
  fi
}

# sketch_build SKETCH: the library's example SKETCH, built; sets $elf.
sketch_build() {
  "$cmake" -DSOURCE_DIR="$source" -DOUTPUT_DIR="$work/library" -DVERSION="$version" \
    -P "$source/arduino/library.cmake" || exit 1
  (cd "$work/libraries" && "$cmake" -E tar xf "$work/library/mivo-$version.zip") || exit 1
  # Debian 12's Arduino packages: the core and arduino-builder's own
  # platform files are under /usr/share, the tools (avr-gcc, ctags) on the
  # PATH, and the core's WString.cpp needs DECIMAL_DIG, which Debian's
  # avr-gcc 5.4 does not define.
  arduino-builder -compile \
    -hardware /usr/share/arduino/hardware -hardware /usr/share/arduino-builder -tools /usr/bin \
    -prefs=compiler.cpp.extra_flags=-DDECIMAL_DIG=17 \
    -fqbn arduino:avr:uno -libraries "$work/libraries" -build-path "$work/sketch-build" \
    "$work/libraries/mivo/examples/$1/$1.ino" || exit 1
  elf=$work/sketch-build/$1.ino.elf
}

# sketch_run PASSED [FAILED]: runs $elf until its serial port prints a line
# that starts with PASSED (then $verdict is pass) or with FAILED, or qemu
# ends (fail); the board cannot end the emulation, so qemu is stopped once
# the verdict is out, or after 60 seconds (none). The port's lines are in
# $serial.
sketch_run() {
  serial=$work/serial.txt
  qemu-system-avr -M uno -bios "$elf" -nographic -serial stdio -monitor none \
    </dev/null >"$serial" 2>&1 &
  qemu=$!
  verdict=none
  tries=0
  while [ $tries -lt 600 ]; do
    if grep -q "^$1" "$serial"; then
      verdict=pass
      break
    fi
    if { [ $# -gt 1 ] && grep -q "^$2" "$serial"; } || ! kill -0 $qemu 2>/dev/null; then
      verdict=fail
      break
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  kill $qemu 2>/dev/null
  wait $qemu 2>/dev/null
}
