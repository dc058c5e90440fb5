#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a build's mivo on the samples whole and in pieces of several sizes,
# with and without --best, and writes doc/formats.md's table of the
# streams' sizes and their offsets' bytes. With MIVO_DOC_CHECK=1 (CI) it
# changes nothing and fails when the table differs from what was measured.
#   scripts/piece-sizes.sh [build-dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
mivo=$PWD/${1:-build/release}/mivo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/data/splash.png bench/data/font-5x7.bin bench/data/alice-8k.txt \
  bench/data/random-4k.bin "$work/"

pieces=(64 128 256 1024 2048)
size() { wc -c <"$1" | tr -d ' '; }
# The stream of NAME packed with the options given, default and --best:
# "default / best".
streams() {
  local name=$1
  shift
  (cd "$work" && "$mivo" -q "$@" "$name")
  local plain
  plain=$(size "$work/$name.enc")
  (cd "$work" && "$mivo" -q --best "$@" "$name")
  echo "$plain / $(size "$work/$name.enc")"
}
# The bytes of the offsets in the header of NAME, last packed with --header.
offsets() {
  local header=$work/$1.h count width
  count=$(sed -n 's/^#define [A-Za-z0-9_]*_PIECES \([0-9]*\)u$/\1/p' "$header")
  width=2
  if grep -q '^static const uint32_t ' "$header"; then
    width=4
  fi
  echo $(((count + 1) * width))
}
{
  head="| sample | bytes | whole |"
  rule="|---|---|---|"
  for piece in "${pieces[@]}"; do
    head+=" in $piece |"
    rule+="---|"
  done
  echo "$head"
  echo "$rule"
  for sample in "splash.png mono-pages" "splash.png rgb565" "font-5x7.bin" "alice-8k.txt" \
    "random-4k.bin"; do
    read -r name layout <<<"$sample"
    image=()
    if [[ -n ${layout-} ]]; then
      image=(--image="$layout")
    fi
    row="| \`$name\`${layout:+ $layout} |"
    whole=$(streams "$name" "${image[@]}")
    row+=" $(size "$work/$name.dec") | $whole |"
    for piece in "${pieces[@]}"; do
      cut=$(streams "$name" "${image[@]}" --header --piece="$piece")
      row+=" $cut (+$(offsets "$name")) |"
    done
    echo "$row"
  done
} | scripts/doc-block.sh doc/formats.md piece-sizes
