#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts of the codec on every emulated core (bench/icount/run.sh):
# builds the host programs it needs in a test build, runs the benchmark on
# every core, prints each core's tables, fails when a goal is missed, and
# writes the table of every core into doc/firmware.md (the block "icount",
# through scripts/doc-block.sh, which only checks it under MIVO_DOC_CHECK=1).
#   scripts/icount.sh [build-dir]
# The build folder defaults to build/test, configured by the test preset if
# it is new; another one must be configured already.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
if [[ $build == build/test && ! -f $build/CMakeCache.txt ]]; then
  cmake --preset test
fi
cmake --build "$build" --target icount

# Every core's rows, in the order of the cores, decoding first.
rows=$build/bench/icount-firmware
cores=(cortex-m0 cortex-m3 rv32imc atmega328p mcs51)
table() {
  local kind=$1 title=$2 core
  echo "| $title | splash.bmp | text | random | zeros |"
  echo "|---|---|---|---|---|"
  for core in "${cores[@]}"; do
    if [[ ! -f $rows/$core.rows ]]; then
      echo "icount: no figures of $core" >&2
      exit 1
    fi
    sed -n "s/^$kind|//p" "$rows/$core.rows"
  done
}
{
  table decode "decoding, per output byte"
  echo
  table encode "encoding, per input byte"
} >"$rows/doc-block.md"
scripts/doc-block.sh doc/firmware.md icount <"$rows/doc-block.md"
