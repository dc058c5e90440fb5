#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cost of one glyph of a packed font (bench/glyph): mivo_glyph for each
# character of a Japanese sentence in misaki at 8 px and of an ASCII line
# in DejaVu Sans at 9 pt, on a Cortex-M0 (qemu's micro:bit: instructions)
# and an ATmega328P (simavr: cycles), with the stack each call takes and the
# buffer it needs; written into doc/fonts.md's block "glyph-cost" through
# scripts/doc-block.sh, which only checks it under MIVO_DOC_CHECK=1.
#   scripts/glyph-cost.sh [build-dir]   (default build/test, a test build
#                                        with mivo and mivo_icount_avr)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
root=$PWD
cmake --build "$build" --target mivo mivo_icount_avr
owned() { dpkg -L "$1" 2>/dev/null | grep -m1 "/$2\$" || true; }
misaki=$(owned fonts-misaki misaki_gothic.ttf)
dejavu=$(owned fonts-dejavu-core DejaVuSans.ttf)
if [[ -z $misaki || -z $dejavu ]]; then
  echo "glyph-cost: apt-get install -y fonts-misaki fonts-dejavu-core" >&2
  exit 1
fi
out=$build/glyph-bench
mkdir -p "$out"
configure() {
  local dir=$out/$1 toolchain=$2
  shift 2
  cmake -S bench/glyph -B "$dir" --toolchain "$root/cmake/$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DMIVO_TOOL="$root/$build/mivo" -DMIVO_MISAKI_FONT="$misaki" -DMIVO_DEJAVU_FONT="$dejavu" \
    "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  cmake --build "$dir" >"$dir.build.log" 2>&1 || { cat "$dir.build.log"; exit 1; }
}
address() {
  local a
  a=$("$1" "$2" | awk -v s="$3" '$3 == s { print $1 }')
  printf '%x' $((0x$a & ~1))
}

# Cortex-M0: qemu's trace, one line an instruction, counted from the first
# of bench_start up to the first of bench_stop.
configure cortex-m0 arm-none-eabi.cmake -DMIVO_ARM_CPU=cortex-m0
elf=$out/cortex-m0/glyph_bench.elf
start=$(address arm-none-eabi-nm "$elf" bench_start)
stop=$(address arm-none-eabi-nm "$elf" bench_stop)
timeout 600 qemu-system-arm -M microbit -display none -monitor none -serial null \
  -chardev "file,id=report,path=$out/cortex-m0.runs" \
  -semihosting-config enable=on,target=native,chardev=report \
  -kernel "$elf" -singlestep -d exec,nochain -D /dev/stdout |
  awk -v start="$start" -v stop="$stop" '
    /^Trace / { split($0, f, "/"); pc = f[2]; sub(/^0+/, "", pc)
      if (pc == start) { on = 1; n = 0 } else if (pc == stop && on) { print n; on = 0 }
      if (on) n++ }' >"$out/cortex-m0.counts"

# ATmega328P: simavr's cycles between the same markers.
configure atmega328p avr.cmake
elf=$out/atmega328p/glyph_bench.elf
"$build/bench/mivo_icount_avr" "$elf" "$(address avr-nm "$elf" bench_start)" \
  "$(address avr-nm "$elf" bench_stop)" "$(address avr-nm "$elf" _end)" \
  "$out/atmega328p.runs" "$out/atmega328p.counts"

# What the markers add: 3 instructions on Cortex-M0, 11 cycles on AVR
# (bench/icount/probe-*.S); the rest is mivo_glyph and the drive's call.
summary() {
  local core=$1 overhead=$2 unit=$3
  paste -d' ' "$out/$core.runs" "$out/$core.counts" | awk -v core="$core" -v o="$overhead" \
    -v unit="$unit" '
    $1 == "glyph" && $6 == "ok" { n[$2]++; c = $7 - o; sum[$2] += c
      if (c > most[$2]) most[$2] = c
      if (!($2 in least) || c < least[$2]) least[$2] = c
      if ($5 > stack[$2]) stack[$2] = $5 }
    $1 == "glyph" && $6 != "ok" { bad = 1 }
    END { if (bad) exit 1
      for (f in n) printf "| %s | %s | %d | %.0f | %d | %d | %d |\n", core, f, n[f], sum[f] / n[f], least[f], most[f], stack[f] }' |
    sort
}
buffer() { sed -n "s/^#define $2_GLYPH_BUFFER \([0-9]*\)u$/\1/p" "$out/$1/fonts/$2.h"; }
# The bytes of flash a call and its static helpers take, as the program
# links them (-Os, --gc-sections).
flash() {
  "$2" -S --radix=d "$out/$1/glyph_bench.elf" |
    awk -v call="$3" '($4 == call || index($4, call "_") == 1) && $3 ~ /[tT]/ { n += $2 + 0 }
      END { print n + 0 }'
}
{
  echo '| core | font | glyphs | mean | least | most | stack (bytes) |'
  echo '|---|---|---|---|---|---|---|'
  summary cortex-m0 3 instructions
  summary atmega328p 11 cycles
  echo
  echo "Cortex-M0 counts instructions, the ATmega328P cycles, for one \`mivo_glyph\` call"
  echo "(its caller's call and return included). The buffer each font needs"
  echo "(\`NAME_GLYPH_BUFFER\`): misaki $(buffer cortex-m0 misaki) and DejaVu $(buffer cortex-m0 dejavu) bytes"
  echo "on Cortex-M0 (every Japanese character, 32-126), $(buffer atmega328p misaki) and"
  echo "$(buffer atmega328p dejavu) on the ATmega328P (the fonts cut to the measured text)."
  echo "Flash, as the program links them: \`mivo_glyph\` $(flash cortex-m0 arm-none-eabi-nm mivo_glyph) and"
  echo "\`mivo_draw_text\` $(flash cortex-m0 arm-none-eabi-nm mivo_draw) bytes on Cortex-M0,"
  echo "$(flash atmega328p avr-nm mivo_glyph) and $(flash atmega328p avr-nm mivo_draw) on the ATmega328P."
} >"$out/doc-block.md"
cat "$out/doc-block.md"
scripts/doc-block.sh doc/fonts.md glyph-cost <"$out/doc-block.md"

# The ceilings: a few percent above today's mean and stack, so that a
# change that makes a glyph dearer fails here.
awk -F' [|] ' '
  BEGIN { mean["cortex-m0 dejavu"] = 8400; mean["cortex-m0 misaki"] = 7200
          mean["atmega328p dejavu"] = 6650; mean["atmega328p misaki"] = 13100
          stack["cortex-m0"] = 104; stack["atmega328p"] = 72 }
  /^[|] (cortex-m0|atmega328p) [|]/ { core = substr($1, 3); key = core " " $2; seen++
    if ($4 + 0 > mean[key]) { print "glyph-cost: " key ": " $4 " a glyph, over " mean[key]; bad = 1 }
    if ($7 + 0 > stack[core]) { print "glyph-cost: " key ": stack " $7 ", over " stack[core]; bad = 1 } }
  END { if (seen != 4) { print "glyph-cost: " seen " rows, not 4"; bad = 1 }; exit bad }' \
  "$out/doc-block.md" >&2
