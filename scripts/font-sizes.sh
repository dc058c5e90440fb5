#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a build's mivo --font on Debian's fonts (fonts-dejavu-core,
# xfonts-base, fonts-misaki) and writes doc/fonts.md's table of sizes: the
# glyphs, the bitmap's bytes unpacked, packed in pieces of 256 bytes,
# packed so with --best, and the tables' bytes beside the packed bitmap.
# With MIVO_DOC_CHECK=1 (CI) it changes nothing and fails when the document
# differs from what was measured.
#   scripts/font-sizes.sh [build-dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
mivo=$PWD/${1:-build/release}/mivo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Where each package put the file.
owned() { dpkg -L "$1" 2>/dev/null | grep -m1 "/$2\$" || true; }
dejavu=$(owned fonts-dejavu-core DejaVuSans.ttf)
pcf=$(owned xfonts-base 6x13.pcf.gz)
misaki=$(owned fonts-misaki misaki_gothic.ttf)
if [[ -z $dejavu || -z $pcf || -z $misaki ]]; then
  echo "font-sizes: apt-get install -y fonts-dejavu-core xfonts-base fonts-misaki" >&2
  exit 1
fi
cp examples/data/nihongo.txt "$work/"
japanese=0x3000-0x30FF,0x4E00-0x9FFF,0xFF00-0xFFEF

size() { wc -c <"$1" | tr -d ' '; }
# One row: the label, the characters' label, the font file, then mivo's
# options.
row() {
  local label=$1 chars=$2 font=$3
  shift 3
  cp "$font" "$work/font"
  (cd "$work" && "$mivo" -q "$@" font)
  local glyphs bitmap packed tables best
  glyphs=$(sed -n 's/^#define font_GLYPHS \([0-9]*\)u$/\1/p' "$work/font.h")
  bitmap=$(size "$work/font.dec")
  packed=$(size "$work/font.enc")
  tables=$(sed -n '1s/.*the tables \([0-9]*\) bytes.*/\1/p' "$work/font.h")
  (cd "$work" && "$mivo" -q --best "$@" font)
  best=$(size "$work/font.enc")
  echo "| $label | $chars | $glyphs | $bitmap | $packed | $best | $tables |"
}
{
  echo '| font | characters | glyphs | bitmap | packed | packed with `--best` | tables |'
  echo '|---|---|---|---|---|---|---|'
  for pt in 9 12 18; do
    row "DejaVu Sans ${pt} pt" "32-126" "$dejavu" --font=${pt}pt
  done
  row "6x13 (PCF, xfonts-base), 13 px" "32-126" "$pcf" --font=13px
  row "misaki gothic, 8 px" "every Japanese one ($japanese)" "$misaki" --font=8px --chars=$japanese
  row "misaki gothic, 8 px" "one page of text (\`examples/data/nihongo.txt\`)" "$misaki" \
    --font=8px --text=nihongo.txt
} | scripts/doc-block.sh doc/fonts.md font-sizes
