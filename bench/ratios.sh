#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What mivo makes of typical firmware assets, beside gzip -9 and lz4 -9:
# writes the README's table (block "ratios") through scripts/doc-block.sh,
# or, with MIVO_DOC_CHECK=1 as CI runs it, fails when the table is not what
# these tools make today. Sizes are exact and the same on every run.
#
#   bench/ratios.sh [BUILD_DIR]
#
# BUILD_DIR (default build/release) holds the mivo to measure. The assets
# are committed: examples/data/splash.bmp, and bench/data's font, sound
# sample, text and random bytes (bench/data/make_assets.py wrote the ones
# it names).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
mivo=$(realpath "$build/mivo" 2>/dev/null || true)
if [[ ! -x $mivo ]]; then
  echo "missing $build/mivo: run cmake --workflow --preset release" >&2
  exit 2
fi
for tool in gzip lz4; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (Debian: apt-get install -y $tool)" >&2
    exit 2
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each asset: its file, and what the table calls it.
assets=(
  "examples/data/splash.bmp|1-bit bitmap, 128 x 64 (\`splash.bmp\`)"
  "bench/data/font-5x7.bin|font, 5 x 7 dots in 8-byte cells, space to Z"
  "bench/data/chime.wav|sound, 8-bit 8 kHz, 0.5 s"
  "bench/data/alice-8k.txt|English text, 8 KB"
  "bench/data/random-4k.bin|random bytes, 4 KB"
)
# A size, and what it is of the original in per cent, to one decimal.
cell() {
  awk -v n="$1" -v of="$2" 'BEGIN { printf "%d (%.1f %%)", n, 100 * n / of }'
}
size() { wc -c <"$1" | tr -d ' '; }

{
  echo "| asset | bytes | mivo | \`mivo --best\` | \`gzip -9\` | \`lz4 -9\` |"
  echo "|---|---:|---:|---:|---:|---:|"
  for entry in "${assets[@]}"; do
    file=${entry%%|*} what=${entry#*|}
    name=${file##*/}
    cp "$file" "$work/$name"
    original=$(size "$file")
    "$mivo" -q "$work/$name"
    plain=$(size "$work/$name.enc")
    "$mivo" -q --best "$work/$name"
    best=$(size "$work/$name.enc")
    gzipped=$(gzip -9 -n -c "$file" | wc -c | tr -d ' ')
    lz4ed=$(lz4 -9 -c "$file" | wc -c | tr -d ' ')
    echo "| $what | $original | $(cell "$plain" "$original") | $(cell "$best" "$original") |" \
      "$(cell "$gzipped" "$original") | $(cell "$lz4ed" "$original") |"
  done
} >"$work/table"
cat "$work/table"
scripts/doc-block.sh README.md ratios <"$work/table"
