#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the count benchmark's firmware for the 8051 (an 8052) with SDCC,
# the codec as one library as a firmware takes it,
# runs it under ucsim with a breakpoint at each marker whose script prints
# the simulator's state and goes on, and prints the core's tables from the
# clocks between the markers. Called by run.sh, which checks that sdcc, sdar
# and the simulator are installed.
#
#   run-sdcc.sh [--goals] mcs51 CMAKE MIVO MIVO_ICOUNT_INPUTS MIVO_ICOUNT_REPORT BUILD_DIR
set -uo pipefail
goals=()
if [[ ${1:-} == --goals ]]; then
  goals=(--goals)
  shift
fi
core=$1
cmake=$2
mivo=$3
inputs_tool=$4
report_tool=$5
build=$6
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
dir=$build/$core
rm -rf "$dir"
mkdir -p "$dir/inputs" "$dir/codec"

# The inputs at the 8-bit cores' sizes, and the streams mivo writes for them.
"$inputs_tool" "$dir/inputs" "$root/examples/data/splash.bmp" "$root/bench/data/alice-8k.txt" \
  768 512 1024 || exit 1
for input in "$dir"/inputs/*.bin; do
  "$mivo" -q "$input" || exit 1
done

# The encoder does not link into an 8051's small model: its locals need
# more than the 128 bytes of directly addressed RAM. mivo_decode does not
# return on it (an open fault; decode_step does), so it is not measured.
flags=(-mmcs51 --opt-code-size --std-c99 --Werror)
defines=(-DMIVO_ICOUNT_ENCODER=0 -DMIVO_ICOUNT_ONE_SHOT=0)
simulator=(s51 -t 8052 -X 11.0592M -I "if=xram[0xffff],out=$dir/runs.txt")
printf 'include("%s")\nforeach(f IN LISTS MIVO_CODEC_SOURCES)\n  message("${f}")\nendforeach()\n' \
  "$root/codec/sources.cmake" >"$dir/sources.cmake"
mapfile -t sources < <("$cmake" -P "$dir/sources.cmake" 2>&1)
for source in "${sources[@]}"; do
  sdcc "${flags[@]}" -I"$root/codec" -c "$source" \
    -o "$dir/codec/$(basename "$source" .c).rel" >>"$dir/build.log" 2>&1 \
    || { cat "$dir/build.log"; exit 1; }
done
sdar -rc "$dir/mivo.lib" "$dir"/codec/*.rel || exit 1
sdas8051 -plosgffw "$dir/probe-8051.rel" "$here/probe-8051.asm" >>"$dir/build.log" 2>&1 \
  || { cat "$dir/build.log"; exit 1; }
for part in bench board-sdcc; do
  sdcc "${flags[@]}" "${defines[@]}" -I"$here" -I"$root/codec" -I"$dir/inputs" \
    -c "$here/$part.c" -o "$dir/$part.rel" >>"$dir/build.log" 2>&1 \
    || { cat "$dir/build.log"; exit 1; }
done
sdcc "${flags[0]}" "$dir/bench.rel" "$dir/probe-8051.rel" "$dir/board-sdcc.rel" "$dir/mivo.lib" \
  -o "$dir/firmware.ihx" >>"$dir/build.log" 2>&1 || { cat "$dir/build.log"; exit 1; }

address() {
  local a
  a=$(awk -v s="$1" '$3 == s || $2 == s { print ($3 == s ? $2 : $1) }' "$dir/firmware.map" \
    | head -n 1)
  [[ -n $a ]] || { echo "no symbol $1 in $dir/firmware.map" >&2; return 1; }
  printf '0x%x' $((0x$a))
}
start=$(address _bench_start) || exit 1
stop=$(address _bench_stop) || exit 1

# Each breakpoint prints the state, whose "Total time" line ends with the
# clocks so far, and goes on; the next "Simulation started" line says at
# which of the two it stopped.
printf 'break %s\ncommands 1 state;go\nbreak %s\ncommands 2 state;go\nrun\nquit\n' \
  "$start" "$stop" \
  | timeout 600 "${simulator[@]}" "$dir/firmware.ihx" >"$dir/ucsim.log" 2>&1
awk -v start="${start#0x}" -v stop="${stop#0x}" '
  /Total time since last reset/ {
    clks = $0; sub(/.*\(/, "", clks); sub(/ clks\).*/, "", clks); have = 1; next
  }
  /Simulation started, PC=/ && have {
    pc = tolower($0); sub(/.*pc=0x0*/, "", pc); sub(/[^0-9a-f].*/, "", pc); have = 0
    if (pc == start) { from = clks; counting = 1 }
    else if (pc == stop && counting) { print clks - from; counting = 0 }
  }' "$dir/ucsim.log" >"$dir/counts.txt"
if ! grep -q '^every output matches$' "$dir/runs.txt" 2>/dev/null; then
  echo "icount $core: the firmware reports a wrong output or did not finish:"
  cat "$dir/runs.txt" 2>/dev/null
  tail -n 20 "$dir/ucsim.log"
  exit 1
fi
"$report_tool" "${goals[@]}" --doc "$build/$core.rows" "$core" "$dir/runs.txt" \
  --counts "$dir/counts.txt"
