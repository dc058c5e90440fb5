#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the codec for every microcontroller target the presets name, and
# with SDCC for the 8051 and the STM8 (footprint/sdcc.sh), prints each
# footprint and then all of them as Markdown tables. Every target is built
# even when one breaks a rule; the exit status is 1 if any did.
#   scripts/footprint.sh [target...]
# A target is a preset's name, or mcs51 or stm8 for SDCC.
set -uo pipefail
cd "$(dirname "$0")/.."
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(cortex-m0 cortex-m3 rv32imc rv32ec atmega328p mcs51 stm8)
fi
sdcc_targets=()

failed=()
for t in "${targets[@]}"; do
  rm -f "build/$t/footprint.md"
  if [[ $t == mcs51 || $t == stm8 ]]; then
    sdcc_targets+=("$t")
    footprint/sdcc.sh "$t" "build/$t" || failed+=("$t")
    echo
    continue
  fi
  if ! cmake --workflow --preset "$t" >"build/footprint-$t.log" 2>&1 \
    && ! grep -q "breaks a firmware rule" "build/footprint-$t.log"; then
    # Not a verdict on the codec: the build itself broke.
    cat "build/footprint-$t.log"
    echo "footprint: the $t build failed"
    failed+=("$t")
    continue
  fi
  sed -n '/^Codec footprint/,$p' "build/footprint-$t.log" | grep -v -E '^(gmake|make|ninja|\[)' | cat -s
  grep -q "breaks a firmware rule" "build/footprint-$t.log" && failed+=("$t")
done

echo
echo "| target | decode_step code | stack | mivo_decode code | stack | mivo_decode_buffer code | stack | encode_step code | stack | mivo_encode_step_best code | stack | mivo_encode code | stack | mivo_encode_best code | stack | mivo_encode_buffer code | stack | mivo_encode_buffer_best code | stack | sizeof(CodecState) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for t in "${targets[@]}"; do
  [[ $t == mcs51 || $t == stm8 ]] && continue
  [[ -f "build/$t/footprint.md" ]] && cat "build/$t/footprint.md"
done
if ((${#sdcc_targets[@]})); then
  echo
  echo "| SDCC, code / RAM | each call | the embedded LZSS peer's code |"
  echo "|---|---|---|"
  for t in "${sdcc_targets[@]}"; do
    [[ -f "build/$t/footprint.md" ]] && cat "build/$t/footprint.md"
  done
fi
if ((${#failed[@]})); then
  echo "footprint: rules broken on ${failed[*]}"
  exit 1
fi
echo "footprint: every target within its goals"
