#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The time the picture stage adds to a run of the release build's mivo on
# examples/data/splash.png, as a ratio to the same run without it: for each
# layout, runs of `mivo -q --image=LAYOUT splash.png` alternate with runs of
# `mivo -q` on a file that holds the bytes the conversion gives, so that
# both pack, list and unpack the same bytes and differ only by the reading
# and converting of the picture. A timed figure: written into doc/images.md,
# never checked.
#   scripts/image-time.sh [runs]   (default 400 of each)
set -euo pipefail
# A decimal point in the clock and the figures, under any locale.
export LC_ALL=C
cd "$(dirname "$0")/.."
runs=${1:-400}
mivo=$PWD/build/release/mivo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/data/splash.png "$work/"
cd "$work"

# Times are bash's clock in microseconds, read without starting a process,
# which would be timed too.
{
  echo '| layout | run without the stage | run with it | ratio |'
  echo '|---|---|---|---|'
  for layout in mono-rows mono-xbm mono-pages gray4 rgb565 rgb565be rgb332; do
    "$mivo" -q --image=$layout splash.png
    cp splash.png.dec converted.bin
    plain=0 picture=0
    for ((i = 0; i < runs; i++)); do
      t0=${EPOCHREALTIME/./}
      "$mivo" -q converted.bin
      t1=${EPOCHREALTIME/./}
      "$mivo" -q --image=$layout splash.png
      t2=${EPOCHREALTIME/./}
      plain=$((plain + t1 - t0))
      picture=$((picture + t2 - t1))
    done
    awk -v l="$layout" -v p="$plain" -v q="$picture" -v n="$runs" 'BEGIN {
      printf "| `%s` | %.0f µs | %.0f µs | %.2f |\n", l, p / n, q / n, q / p }'
  done
} >"$work/table"
cd - >/dev/null
scripts/doc-block.sh doc/images.md splash-time <"$work/table"
