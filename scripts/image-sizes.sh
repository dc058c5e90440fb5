#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a build's mivo on examples/data/splash.png as the README shows it and
# in every layout, and writes what it printed and wrote into the documents:
# the README's console lines and its preview picture, doc/splash.png.preview.png,
# and doc/images.md's table of sizes. With MIVO_DOC_CHECK=1 (CI) it changes
# nothing and fails when a document differs from what was measured.
#   scripts/image-sizes.sh [build-dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
mivo=$PWD/${1:-build/release}/mivo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/data/splash.png "$work/"

readme_command=(--image=mono-pages --header --preview splash.png)
{
  echo '```console'
  echo "\$ mivo ${readme_command[*]}"
  (cd "$work" && "$mivo" "${readme_command[@]}")
  echo '```'
} | scripts/doc-block.sh README.md picture-console
if [[ ${MIVO_DOC_CHECK:-0} == 1 ]]; then
  if ! cmp -s "$work/splash.png.preview.png" doc/splash.png.preview.png; then
    echo "image-sizes: doc/splash.png.preview.png is not the preview mivo draws" >&2
    exit 1
  fi
else
  cp "$work/splash.png.preview.png" doc/splash.png.preview.png
fi

size() { wc -c <"$1" | tr -d ' '; }
{
  echo '| layout | converted bytes | packed | packed with `--best` |'
  echo '|---|---|---|---|'
  for layout in mono-rows mono-xbm mono-pages gray4 rgb565 rgb565be rgb332 gray2 indexed1 \
    indexed2 indexed4 indexed8 bwr; do
    (cd "$work" && "$mivo" -q --image=$layout splash.png)
    converted=$(size "$work/splash.png.dec")
    packed=$(size "$work/splash.png.enc")
    (cd "$work" && "$mivo" -q --best --image=$layout splash.png)
    best=$(size "$work/splash.png.enc")
    echo "| \`$layout\` | $converted | $packed | $best |"
  done
} | scripts/doc-block.sh doc/images.md splash-sizes
