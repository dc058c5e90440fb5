#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The codec's footprint on an 8-bit core with SDCC, which compiles C only
# and is no CMake toolchain, taken as a firmware takes the codec: every
# codec source compiled (sdcc -m<port> --opt-code-size --std-c99) into one
# sdar library, and for each call a program that calls only it
# (footprint/probe.c) linked against that library, less the same program
# linked with a stub of the call (footprint/stub.c). Exits with 1 when a
# source does not compile, a program does not link or a module holds
# static data.
#   footprint/sdcc.sh mcs51|stm8 BUILD_DIR
# BUILD_DIR receives the library, the programs and footprint.txt, one line
# "CALL CODE RAM" per call.
#
# CODE is the difference of the two programs' bytes of code and constants.
# RAM is what the call needs for its parameters and locals: on the 8051,
# whose small model keeps them at fixed places in internal RAM, the data
# and overlay segments of the modules the program took from the library;
# on the STM8, which keeps them on the stack, the frames of those modules'
# functions added up (read from SDCC's listings), which no chain of calls
# among them exceeds.
set -uo pipefail
port=$1
build=$2
cd "$(dirname "$0")/.."

case $port in
  mcs51 | stm8) ;;
  *)
    echo "footprint/sdcc.sh: no port $port (mcs51 or stm8)"
    exit 2
    ;;
esac
flags=(-m"$port" --opt-code-size --std-c99)
# Each call and its form, as probe.c's MIVO_PROBE_KIND gives it.
calls=(decode_step:1 mivo_decode:3 mivo_decode_P:3 mivo_decode_buffer:2 encode_step:1 mivo_encode_step_best:1
  mivo_encode:3 mivo_encode_best:3 mivo_encode_buffer:2 mivo_encode_buffer_best:2)

for tool in sdcc sdar; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "footprint: $tool is not installed, no figures for $port"
    exit 1
  fi
done
rm -rf "$build"
mkdir -p "$build/lib" "$build/probes"
failed=0
for source in codec/*.c; do
  unit=$(basename "$source" .c)
  if ! sdcc "${flags[@]}" -Icodec -c "$source" -o "$build/lib/$unit.rel" >"$build/lib/$unit.log" 2>&1; then
    cat "$build/lib/$unit.log"
    echo "footprint: $source does not compile with sdcc ${flags[*]}"
    failed=1
  fi
done
((failed)) && exit 1
sdar -rc "$build/mivo.lib" "$build"/lib/*.rel || exit 1

# Bytes of the data records of an Intel hex file: the program's image.
image_bytes() {
  awk 'function hex(t,  n, i) {
         n = 0
         for (i = 1; i <= length(t); i++) n = n * 16 + index("0123456789ABCDEF", toupper(substr(t, i, 1))) - 1
         return n
       }
       /^:/ && substr($0, 8, 2) == "00" { n += hex(substr($0, 2, 2)) }
       END { print n + 0 }' "$1"
}

# The library's modules a program took, from its map.
modules_linked() {
  sed -n 's/^[^ ]*mivo\.lib  *\[ \([a-z_0-9]*\.rel\) \]$/\1/p' "$1"
}

# The bytes of a segment of a module, from its object: "A NAME size HEX".
segment() {
  local hex
  hex=$(awk -v name="$2" '$1 == "A" && $2 == name { print $4 }' "$1")
  echo $((16#${hex:-0}))
}

# A module holding static data: any label in a data segment that names no
# function's parameter or local (SDCC names those after the function).
for listing in "$build"/lib/*.lst; do
  if awk '/^[ \t]+[0-9]+[ \t]+\.area/ { area = $3 }
          area ~ /^(DSEG|XSEG|ISEG|PSEG|DATA|INITIALIZED)$/ && /^[ \t]+[0-9A-F]+[ \t]+[0-9]+ _[A-Za-z0-9_]+:/ {
            if ($3 !~ /_(PARM_[0-9]+|[a-z_0-9]+_[0-9]+_[0-9]+|sloc[0-9]+_[0-9]+_[0-9]+):$/) { found = 1 }
          }
          END { exit !found }' "$listing"; then
    echo "footprint: $(basename "$listing" .lst).c holds static data"
    failed=1
  fi
done

# The STM8's frame of each function of the library, from its listing: the
# "sub sp, #n" of its prologue, 0 for a function without one.
declare -A frame
if [[ $port == stm8 ]]; then
  while read -r fn n; do
    frame[$fn]=$n
  done < <(awk '/;\t function / { fn = $NF; seen[fn] = 1; done = 0; next }
      /^      [0-9A-F]+ [0-9A-F]/ && fn != "" && !done {
        done = 1
        instr = substr($0, 30)
        if (instr ~ /sub[ \t]+sp, #/) { sub(/.*#/, "", instr); sub(/[^0-9x].*/, "", instr); print fn, instr + 0 }
        else print fn, 0
      }' "$build"/lib/*.lst)
fi

: >"$build/footprint.txt"
for entry in "${calls[@]}"; do
  call=${entry%:*}
  kind=${entry#*:}
  out=$build/probes/$call
  mkdir -p "$out"
  define=(-DMIVO_PROBE="$call" -DMIVO_PROBE_KIND="$kind")
  if ! sdcc "${flags[@]}" -Icodec "${define[@]}" -c footprint/probe.c -o "$out/probe.rel" ||
    ! sdcc "${flags[@]}" -Icodec "${define[@]}" -c footprint/stub.c -o "$out/stub.rel" ||
    ! sdcc -m"$port" "$out/probe.rel" "$out/stub.rel" -o "$out/stub.ihx" >"$out/stub.log" 2>&1; then
    echo "footprint: the probe of $call does not build with sdcc ${flags[*]}"
    failed=1
    continue
  fi
  sdcc -m"$port" "$out/probe.rel" "$build/mivo.lib" -o "$out/call.ihx" >"$out/call.log" 2>&1
  if [[ ! -s $out/call.ihx ]] || grep -q -i "error" "$out/call.log"; then
    sed 's/^/  /' "$out/call.log"
    echo "footprint: a program that calls only $call does not link on $port"
    echo "$call - -" >>"$build/footprint.txt"
    failed=1
    continue
  fi
  code=$(($(image_bytes "$out/call.ihx") - $(image_bytes "$out/stub.ihx")))
  # The 8051 keeps each module's data segment apart and lays every
  # module's overlay segment over the others; the STM8's stack holds at
  # most the frames of all the functions taken, one call inside another.
  ram=0
  overlay=0
  for module in $(modules_linked "$out/call.map"); do
    if [[ $port == mcs51 ]]; then
      ram=$((ram + $(segment "$build/lib/$module" DSEG)))
      o=$(segment "$build/lib/$module" OSEG)
      ((o > overlay)) && overlay=$o
    else
      for fn in $(awk '/;\t function / { print $NF }' "$build/lib/${module%.rel}.lst"); do
        ram=$((ram + ${frame[$fn]:-0}))
      done
    fi
  done
  ram=$((ram + overlay))
  echo "$call $code $ram" >>"$build/footprint.txt"
done
exit $failed
