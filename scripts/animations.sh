#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sample animations (examples/data/bounce.gif and spin.gif) measured:
# builds the player's firmware of bench/icount (play.c) for Cortex-M0 and
# the ATmega328P, runs it under qemu and simavr, checks the checksum it
# sends after each frame of both passes against the frames mivo converted,
# counts the player per frame (instructions on Cortex-M0, cycles on the
# ATmega328P), fails when a count or the code passes its ceiling, when the
# ATmega328P at 16 MHz would play the one-bit
# sample at under 30 frames a second, or when the player takes more than
# 100 B of RAM on either core, and writes doc/animations.md's table of
# sizes and counts (scripts/doc-block.sh; with MIVO_DOC_CHECK=1, as in CI,
# it only checks).
#   scripts/animations.sh [build-dir]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/test}
if [[ $build == build/test && ! -f $build/CMakeCache.txt ]]; then
  cmake --preset test
fi
cmake --build "$build" --target mivo mivo_icount_inputs mivo_icount_avr
mivo=$root/$build/mivo
inputs=$(find "$root/$build" -name mivo_icount_inputs -type f | head -n 1)
avr_counter=$(find "$root/$build" -name mivo_icount_avr -type f | head -n 1)
for tool in arm-none-eabi-gcc qemu-system-arm avr-gcc; do
  command -v "$tool" >/dev/null || { echo "animations: $tool is not installed" >&2; exit 1; }
done
[[ -n $avr_counter ]] || { echo "animations: simavr's library is missing" >&2; exit 1; }
work=$root/$build/animations
mkdir -p "$work"

configure() {
  local dir=$1
  shift
  cmake -S bench/icount -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DMIVO_TOOL="$mivo" -DMIVO_ICOUNT_INPUTS="$inputs" "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; exit 1; }
}
configure "$work/m0" --toolchain "$root/cmake/arm-none-eabi.cmake" -DMIVO_ARM_CPU=cortex-m0
configure "$work/avr" --toolchain "$root/cmake/avr.cmake"
cmake --build "$work/m0" --target play_bounce play_spin >/dev/null
cmake --build "$work/avr" --target play_bounce >/dev/null

symbol() { "$1" "$2" | awk -v s="$3" '$3 == s { print $1 }'; }
# run_m0 NAME: the firmware's lines to NAME.m0.runs, its counts to NAME.m0.counts.
run_m0() {
  local elf=$work/m0/play_$1.elf start stop
  start=$(symbol arm-none-eabi-nm "$elf" bench_start)
  stop=$(symbol arm-none-eabi-nm "$elf" bench_stop)
  timeout 600 qemu-system-arm -M microbit -display none -monitor none -serial null \
    -chardev "file,id=report,path=$work/$1.m0.runs" \
    -semihosting-config enable=on,target=native,chardev=report \
    -kernel "$elf" -singlestep -d exec,nochain -D /dev/stdout \
    | awk -v s="$start" -v e="$stop" '/^Trace / {
        r = substr($0, index($0, "[") + 1); pc = substr(r, index(r, "/") + 1, 8)
        if (pc == s) { c = 1; n = 0 } else if (pc == e && c) { print n; c = 0 }
        if (c) n++ }' >"$work/$1.m0.counts"
}
run_avr() {
  local elf=$work/avr/play_$1.elf
  "$avr_counter" "$elf" "$(symbol avr-nm "$elf" bench_start)" "$(symbol avr-nm "$elf" bench_stop)" \
    "$(symbol avr-nm "$elf" _end)" "$work/$1.avr.runs" "$work/$1.avr.counts" >/dev/null
}
run_m0 bounce
run_m0 spin
run_avr bounce
# The first count is the probe's around a drive that does nothing, which
# play.c measures for its stack.
for run in bounce.m0 spin.m0 bounce.avr; do
  sed -i 1d "$work/$run.counts"
done

check() {
  local name=$1 core=$2 dir=$3 bytes=$4
  if ! diff <(scripts/frame-checksums.sh "$dir/animations/$name.gif.dec" "$bytes" 2) \
    <(grep '^frame ' "$work/$name.$core.runs") >/dev/null; then
    echo "animations: $name on $core: the frames played are not the frames converted" >&2
    exit 1
  fi
}
check bounce m0 "$work/m0" 1024
check spin m0 "$work/m0" 8192
check bounce avr "$work/avr" 1024

# Frame 0, then the others: "first / mean / most".
counts() {
  awk 'NR == 1 { first = $1; next } { n++; sum += $1; if ($1 > most) most = $1 }
    END { printf "%d / %d / %d", first, sum / n, most }' "$1"
}
code() {
  local nm=$1 elf=$2 total=0 size
  for size in $("$nm" -S "$elf" | awk '$4 ~ /^mivo_play/ { print $2 }'); do
    total=$((total + 16#$size))
  done
  echo "$total"
}
ram() { awk '$1 == "ram" { print $2 " + " $3 " = " $2 + $3 }' "$1"; }

# The samples' sizes, from the M0 build's outputs (the same mivo).
size() { wc -c <"$1" | tr -d ' '; }
row() {
  local name=$1 layout=$2 bytes=$3 dir=$work/m0/animations
  local header=$dir/$name.gif.h frames alone=0 tables held offsets delays
  frames=$(sed -n 's/^#define [A-Za-z0-9_]*_FRAMES \([0-9]*\)u$/\1/p' "$header")
  local split=$work/$name.frames
  rm -rf "$split"
  mkdir -p "$split"
  split -b "$bytes" -a 3 -d "$dir/$name.gif.dec" "$split/f"
  for f in "$split"/f*; do
    "$mivo" -q "$f"
    alone=$((alone + $(size "$f.enc")))
  done
  held=$(sed -n 's/^#define [A-Za-z0-9_]*_HELD_BYTES \([0-9]*\)u$/\1/p' "$header")
  offsets=2
  grep -q '^static const uint32_t [A-Za-z0-9_]*_FRAME_OFFSETS' "$header" && offsets=4
  delays=2
  grep -q '^static const uint32_t [A-Za-z0-9_]*_DELAYS' "$header" && delays=4
  tables=$((frames * held + (frames + 1) * offsets + frames * delays))
  echo "| $name.gif, $layout | $(size "$root/examples/data/$name.gif") | $frames x $bytes = $((frames * bytes)) | $alone | $(size "$dir/$name.gif.enc") + $tables |"
}

# Ceilings a few percent above today's counts (most per frame) and code,
# so that a change that slows the player or grows it shows.
declare -A ceiling=([bounce.m0]=42300 [spin.m0]=313200 [bounce.avr]=82700
  [code.m0]=400 [code.avr]=800)
for run in bounce.m0 spin.m0 bounce.avr; do
  most=$(sort -n "$work/$run.counts" | tail -n 1)
  if ((most > ceiling[$run])); then
    echo "animations: $run takes up to $most per frame, over its ceiling of ${ceiling[$run]}" >&2
    exit 1
  fi
done
for core in m0:arm-none-eabi-nm avr:avr-nm; do
  bytes=$(code "${core#*:}" "$work/${core%%:*}/play_bounce.elf")
  if ((bytes > ceiling[code.${core%%:*}])); then
    echo "animations: the player's code is $bytes B on ${core%%:*}, over ${ceiling[code.${core%%:*}]}" >&2
    exit 1
  fi
done
avr_most=$(sort -n "$work/bounce.avr.counts" | tail -n 1)
fps=$((16000000 / avr_most))
avr_ram=$(awk '$1 == "ram" { print $2 + $3 }' "$work/bounce.avr.runs")
{
  echo "| sample | GIF file | frames uncompressed | each frame packed alone | difference form: stream + tables |"
  echo "|---|---|---|---|---|"
  row bounce mono-pages 1024
  row spin rgb565 8192
  echo
  echo "| the player | Cortex-M0 | ATmega328P |"
  echo "|---|---|---|"
  echo "| code bytes (mivo_play_next, mivo_play_restart) | $(code arm-none-eabi-nm "$work/m0/play_bounce.elf") | $(code avr-nm "$work/avr/play_bounce.elf") |"
  echo "| RAM: record + stack, bytes | $(ram "$work/bounce.m0.runs") | $(ram "$work/bounce.avr.runs") |"
  echo "| bounce.gif per frame: frame 0 / mean of the rest / most | $(counts "$work/bounce.m0.counts") instructions | $(counts "$work/bounce.avr.counts") cycles |"
  echo "| spin.gif per frame: frame 0 / mean of the rest / most | $(counts "$work/spin.m0.counts") instructions | (8 KB frame, more than its 2 KB of RAM) |"
  echo
  echo "At 16 MHz the ATmega328P plays bounce.gif at $fps frames a second or faster, counting only the player."
} >"$work/doc-block.md"
cat "$work/doc-block.md"
if ((fps < 30)); then
  echo "animations: the ATmega328P plays bounce.gif at $fps frames a second, under 30" >&2
  exit 1
fi
m0_ram=$(awk '$1 == "ram" { print $2 + $3 }' "$work/bounce.m0.runs")
for core in "ATmega328P $avr_ram" "Cortex-M0 $m0_ram"; do
  read -r name bytes <<<"$core"
  if ((bytes > 100)); then
    echo "animations: the player takes $bytes B of RAM on $name, over 100" >&2
    exit 1
  fi
done
scripts/doc-block.sh doc/animations.md animations <"$work/doc-block.md"
