#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What each codec call costs a firmware that calls only it, on every
# microcontroller target the presets name and with SDCC for the 8051 and
# the STM8, checked against the goals below. Every target is built even
# when one misses a goal; the exit status is 1 if any did.
#   scripts/footprint.sh [target...]
# A target is a preset's name, or mcs51 or stm8 for SDCC.
#
# GCC: each preset's workflow builds the codec's library as mivo's CMake
# builds it and, for each call, a program that calls only it
# (footprint/probe.c) linked against that library, and the same program
# with a stub of the call (footprint/stub.c), each with and without
# --gc-sections; a call's code is the difference of their code and
# constants, its RAM the deepest stack footprint/report.cmake finds, and
# the workflow also checks the rules of report.cmake. SDCC: footprint/sdcc.sh.
#
# Run on every target, it writes the tables of doc/firmware.md and
# doc/small-chips.md (scripts/doc-block.sh) and footprint/figures.tsv, one
# row per target and call (code and RAM bytes), which the web page reads;
# with MIVO_DOC_CHECK=1 it checks them instead.
set -uo pipefail
cd "$(dirname "$0")/.."
all=(cortex-m0 cortex-m3 rv32imc rv32ec atmega328p mcs51 stm8)
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=("${all[@]}")
fi
calls=(decode_step mivo_decode mivo_decode_P mivo_decode_buffer encode_step mivo_encode_step_best mivo_encode
  mivo_encode_best mivo_encode_buffer mivo_encode_buffer_best)

# Goals in code bytes, each for a program that calls only that call. The
# SDCC encoders are held to the embedded LZSS peer's encoder (4046 B on
# the 8051, 1545 B on the STM8, the same compiler and flags).
declare -A goal=(
  [cortex-m0:decode_step]=200 [cortex-m0:mivo_decode]=320 [cortex-m0:encode_step]=800
  [cortex-m0:mivo_encode_step_best]=800 [cortex-m0:mivo_encode]=800
  [cortex-m0:mivo_encode_best]=800 [cortex-m0:mivo_encode_buffer]=800
  [cortex-m0:mivo_encode_buffer_best]=800
  [cortex-m3:decode_step]=200 [cortex-m3:encode_step]=800 [cortex-m3:mivo_encode_step_best]=800
  [rv32imc:decode_step]=220 [rv32imc:mivo_decode]=220
  [rv32ec:decode_step]=240
  [atmega328p:decode_step]=500 [atmega328p:mivo_decode]=500 [atmega328p:mivo_decode_P]=500
  [mcs51:decode_step]=900 [mcs51:mivo_decode]=700 [mcs51:mivo_encode]=2600
  [mcs51:encode_step]=4046
  [stm8:decode_step]=380 [stm8:mivo_decode]=400 [stm8:mivo_encode]=1450 [stm8:encode_step]=1545
)

failed=()
gcc_rows=""
sdcc_rows=""
tsv=$(printf 'target\tcall\tcode\tram')

# The code and constants of a linked program: text and data, which a
# firmware keeps in flash.
flash_bytes() {
  "$1" "$2" | awk 'NR == 2 { print $1 + $2 }'
}

# Checks a call's code against its goal; prints the goal for the table.
check() {
  local target=$1 call=$2 code=$3 limit=${goal[$1:$2]:-}
  [[ -z $limit ]] && return
  if [[ $code == - ]] || ((code > limit)); then
    echo "footprint: $call takes $code bytes of code on $target, over $limit" >&2
    failed+=("$target")
  fi
  echo " (goal $limit)"
}

for t in "${targets[@]}"; do
  if [[ $t == mcs51 || $t == stm8 ]]; then
    if ! footprint/sdcc.sh "$t" "build/$t"; then
      failed+=("$t")
    fi
    [[ -f build/$t/footprint.txt ]] || continue
    row="| $t |"
    while read -r call code ram; do
      row="$row $code / $ram$(check "$t" "$call" "$code") |"
      tsv+=$(printf '\n%s\t%s\t%s\t%s' "$t" "$call" "$code" "$ram")
    done <"build/$t/footprint.txt"
    sdcc_rows+="$row"$'\n'
    continue
  fi
  if ! cmake --workflow --preset "$t" >"build/footprint-$t.log" 2>&1; then
    cat "build/footprint-$t.log"
    echo "footprint: the $t build failed, or the codec breaks a rule there"
    failed+=("$t")
    continue
  fi
  sed -n '/^Codec stacks/,/^$/p' "build/footprint-$t.log"
  size=$(sed -n 's/^MIVO_SIZE:FILEPATH=//p' "build/$t/CMakeCache.txt")
  probes=build/$t/footprint/probes
  row="| $t |"
  for call in "${calls[@]}"; do
    plain=$(($(flash_bytes "$size" "$probes/footprint.call.$call.elf") -
      $(flash_bytes "$size" "$probes/footprint.stub.$call.elf")))
    gc=$(($(flash_bytes "$size" "$probes/footprint.call.gc.$call.elf") -
      $(flash_bytes "$size" "$probes/footprint.stub.gc.$call.elf")))
    stack=$(awk -v call="$call" '$1 == "stack" && $2 == call { print $3 }' "build/$t/footprint-stacks.txt")
    code=$((plain > gc ? plain : gc))
    cell="$plain"
    ((gc != plain)) && cell="$plain, $gc with --gc-sections"
    row="$row $cell / $stack$(check "$t" "$call" "$code") |"
    tsv+=$(printf '\n%s\t%s\t%s\t%s' "$t" "$call" "$code" "$stack")
  done
  record=$(awk '$1 == "record" { print $2 }' "build/$t/footprint-stacks.txt")
  gcc_rows+="$row $record |"$'\n'
done

header="|"
rule="|---|"
for call in "${calls[@]}"; do
  header="$header \`$call\` |"
  rule="$rule---|"
done
gcc_table="| target $header \`CodecState\` |"$'\n'"$rule---|"$'\n'"$gcc_rows"
sdcc_table="| port $header"$'\n'"$rule"$'\n'"$sdcc_rows"
echo
printf '%s' "$gcc_table"
echo
printf '%s' "$sdcc_table"

if [[ " ${targets[*]} " == " ${all[*]} " ]]; then
  # Every target measured: the documents and the figures file follow.
  printf '%s' "$gcc_table" | scripts/doc-block.sh doc/firmware.md footprint-gcc || failed+=(doc)
  printf '%s' "$sdcc_table" | scripts/doc-block.sh doc/small-chips.md footprint-sdcc || failed+=(doc)
  if [[ ${MIVO_DOC_CHECK:-0} == 1 ]]; then
    if ! diff -u footprint/figures.tsv <(printf '%s\n' "$tsv"); then
      echo "footprint: footprint/figures.tsv is not what was measured (above)" >&2
      failed+=(figures)
    fi
  else
    printf '%s\n' "$tsv" >footprint/figures.tsv
  fi
fi

if ((${#failed[@]})); then
  echo "footprint: goals missed on ${failed[*]}"
  exit 1
fi
echo "footprint: every target within its goals"
