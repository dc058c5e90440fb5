#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The time the picture stage adds to a run of the release build's mivo on
# examples/data/splash.png, as a ratio to the same run without it: for each
# layout, runs of `mivo -q --image=LAYOUT splash.png` alternate with runs of
# `mivo -q` on a file that holds the bytes the conversion gives, so that
# both pack, list and unpack the same bytes and differ only by the reading
# and converting of the picture.
# Then what the worst files cost a run of `mivo -q --image=mono-rows`: its
# time and its peak memory (GNU time's maximum resident set) on the
# hostile pictures that mivo_make_hostile writes (tests/image/hostile.h),
# on JPEG files that ImageMagick's convert draws (rows left out without
# it), and on inputs that are no picture or too large a file.
# Timed figures: written into doc/images.md, never checked.
#   scripts/image-time.sh [runs [test-build]]   (default 400 of each, build/test)
set -euo pipefail
# A decimal point in the clock and the figures, under any locale.
export LC_ALL=C
cd "$(dirname "$0")/.."
runs=${1:-400}
build=${2:-build/test}
repo=$PWD
mivo=$PWD/build/release/mivo
cmake --build "$build" --target mivo_make_hostile >/dev/null
make_hostile=$PWD/$build/tests/image/mivo_make_hostile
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

# One run of mivo on `file`, as a row: its size, time, peak memory and how
# it ended (the reason it gives when it refuses the file).
cost() {
  local what=$1 file=$2 size
  size=$(stat -L -c %s "$file")
  if [[ -c $file ]]; then
    size=endless
  fi
  /usr/bin/time -f '%e %M' -o cost.txt "$mivo" -q --image=mono-rows "$file" >/dev/null 2>err.txt &&
    result=converted || result=$(sed -n '1s/^mivo: [^:]*: //p' err.txt)
  # After "Command exited with non-zero status N" when it fails.
  read -r seconds kilobytes < <(tail -n 1 cost.txt)
  echo "$file $size $seconds $kilobytes $result" >>../costs.txt
  awk -v w="$what" -v s="$size" -v t="$seconds" -v k="$kilobytes" -v r="$result" 'BEGIN {
    printf "| %s | %s | %.2f s | %.0f MB | %s |\n", w, s, t, k / 1024, r }'
  rm -f "$file".* cost.txt err.txt
}
mkdir hostile
cd hostile
jpegs=()
if command -v convert >/dev/null; then
  convert -size 4096x4096 xc:'#336699' -interlace JPEG -sampling-factor 1x1 -quality 90 flat.jpg
  convert -size 4096x4096 xc: +noise Random -interlace JPEG -sampling-factor 1x1 -quality 90 \
    noise.jpg
  # ImageMagick's progressive colour JPEG carries a coefficient in at most 3
  # of its 10 scans: 4 copies of them stay within 14. Its AC coefficients
  # come in 3 scans of Y (component 1) and 2 of each chroma one, so 11 and
  # 12 more scans of one coefficient bring each to 14.
  jpegs=(flat.jpg 4 1:11 2:12 3:12)
fi
"$make_hostile" . "${jpegs[@]}"
printf '\x89PNG\r\n\x1a\n' >sparse.png
truncate -s 1500M sparse.png
{
  echo '| input | bytes | time | peak memory | result |'
  echo '|---|---|---|---|---|'
  cost '`bomb.png`: 1 x 1 gray, data that inflates to 2 GiB − 1 MiB' bomb.png
  cost '`largest.png`: 4096 x 4096 16-bit RGBA, the most rows a PNG may have' largest.png
  if [[ -f flat.jpg ]]; then
    cost '`scans.jpg`: 4096 x 4096 progressive colour, its last scan 30,000 times more' scans.jpg
    cost '`flat.jpg`: 4096 x 4096 progressive colour, 10 scans' flat.jpg
    cost '`repeated.jpg`: the same with its scans 4 times, 40 scans' repeated.jpg
    cost '`many.jpg`: the same with 2205 scans more, of one coefficient and no data each' many.jpg
    cost '`noise.jpg`: 4096 x 4096 progressive colour noise' noise.jpg
  fi
  cost '`sparse.png`: a PNG signature, then 1.5 GB unwritten' sparse.png
  ln -s /dev/zero zero
  cost '`/dev/zero`' zero
  echo
  # The worst of the files taken, and the time a byte of data costs beyond
  # the passes over the pixels: noise.jpg against flat.jpg, the same
  # picture with the least data.
  awk '$5 == "converted" { if ($4 > kb) kb = $4; if ($3 > t) t = $3 }
    $1 == "flat.jpg" { fs = $2; ft = $3 } $1 == "noise.jpg" { ns = $2; nt = $3 }
    END {
      printf "Worst measured: %.0f MB and %.2f s for a file the stage takes", kb / 1024, t
      if (ns > fs) printf "; beyond the pixels, %.0f ns a byte of JPEG data", (nt - ft) * 1e9 / (ns - fs)
      print "." }' ../costs.txt
} >"$work/hostile-table"
cd "$repo"
scripts/doc-block.sh --timed doc/images.md splash-time <"$work/table"
scripts/doc-block.sh --timed doc/images.md hostile-cost <"$work/hostile-table"
