#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What one small asset costs, as a build that packs its assets one process
# each pays it: 300 files of 1 to 16 KB (slices of bitmaps this script
# draws, of fonts and of texts found on this machine, the same on every
# run), timed side by side in each round as
#   - mivo, one process per file;
#   - mivo with all 300 names in one process (where the tool takes several);
#   - gzip -1, then gzip -d, one process per file, writing files as mivo does;
#   - mivo on 300 empty files, which is its start-up and its three files;
#   - /bin/true, one process per file: the cost of starting any program.
# The goals are ratios within a round: mivo per file at most 0.5 times
# gzip -1 plus gzip -d, and mivo given all names at most 0.15 times that.
#
#   bench/per_file.sh [BUILD_DIR [BASELINE_BUILD_DIR]]
#
# BUILD_DIR defaults to build/release. A second build, say one configured
# with -DMIVO_STATIC_TOOL=OFF or one of the tree before a change, is timed
# in the same rounds for comparison, one process per file and, where it
# takes several names, with all names in one process.
# RUNS (default 5) sets the number of rounds; figures are medians, and
# they are written into doc/performance.md (bench/record.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/record.sh
build=${1:-build/release}
baseline_build=${2:-}
runs=${RUNS:-5}
mivo=$(realpath "$build/mivo" 2>/dev/null || true)
if [[ ! -x $mivo ]]; then
  echo "missing $build/mivo: run cmake --workflow --preset release" >&2
  exit 2
fi
baseline=""
if [[ -n $baseline_build ]]; then
  baseline=$(realpath "$baseline_build/mivo" 2>/dev/null || true)
  [[ -x $baseline ]] || { echo "missing $baseline_build/mivo" >&2; exit 2; }
fi
command -v gzip >/dev/null || { echo "missing gzip" >&2; exit 2; }
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=300
pool_size=$((4 << 20))

# Bitmaps: 1-, 8- and 16-bit images of rings, bars and dithered ramps.
draw_bitmaps() {
  awk -v count=48 'BEGIN {
    for (n = 0; n < count; n++) {
      depth = n % 3; w = 64 + 32 * (n % 5); h = 48 + 16 * (n % 4)
      cx = w / 2 + n; cy = h / 2 - n % 7
      for (y = 0; y < h; y++) {
        bits = 0; nbits = 0
        for (x = 0; x < w; x++) {
          r = int(sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)))
          level = (r % (8 + n % 9) < 3) ? 255 : (y % 16 < 2 ? 128 : int(255 * x / w))
          if (depth == 0) {
            dot = level > 16 * ((x % 4) * 4 + y % 4) ? 1 : 0
            bits = bits * 2 + dot
            if (++nbits == 8) { printf "%c", bits; bits = 0; nbits = 0 }
          } else if (depth == 1) {
            printf "%c", level
          } else {
            v = int(level / 8) * 2113
            printf "%c%c", v % 256, int(v / 256) % 256
          }
        }
      }
    }
  }'
}
# Files of one kind, in an order that does not depend on the file system,
# cut at the pool size.
found() {
  find "$@" -type f -size +1k 2>/dev/null | sort | while IFS= read -r f; do
    [[ -r $f ]] && cat -- "$f"
  done | head -c "$pool_size" || true
}
draw_bitmaps >"$work/bitmaps.pool"
found /usr/share/fonts \( -name '*.ttf' -o -name '*.otf' -o -name '*.pfb' -o -name '*.pcf' -o -name '*.afm' \) >"$work/fonts.pool"
found /usr/share/common-licenses /usr/include -name '*.h' >"$work/texts.pool"
# A kind missing from this machine is replaced by another.
for kind in fonts texts; do
  if (($(stat -c %s "$work/$kind.pool") < 64 << 10)); then
    echo "few $kind found on this machine: bitmaps stand in for them" >&2
    cp "$work/bitmaps.pool" "$work/$kind.pool"
  fi
done

mkdir -p "$work/assets" "$work/empty"
names=()
total=0
kinds=(bitmaps fonts texts)
for ((i = 0; i < count; i++)); do
  kind=${kinds[i % 3]}
  size=$((1024 + (i * 7919) % 15361))
  pool=$work/$kind.pool
  room=$(($(stat -c %s "$pool") - size))
  offset=$(((i * 104729) % (room > 0 ? room : 1)))
  name=$(printf 'asset%03d.%s' "$i" "${kind%s}")
  dd if="$pool" of="$work/assets/$name" iflag=skip_bytes,count_bytes skip="$offset" \
    count="$size" bs=64k status=none
  : >"$work/empty/$name"
  names+=("$name")
  total=$((total + $(stat -c %s "$work/assets/$name")))
done
echo "$count assets, $total bytes in all; mivo: $mivo${baseline:+; baseline: $baseline}"

# Does this mivo take several names?
takes_several() {
  rm -rf "$work/probe"
  mkdir "$work/probe"
  : >"$work/probe/a"
  : >"$work/probe/b"
  (cd "$work/probe" && "$1" a b >/dev/null 2>&1) || true
  [[ -e $work/probe/b.enc ]]
}
several=0
takes_several "$mivo" && several=1
((several)) || echo "this mivo packs only its first name: no row for all names in one process"
baseline_several=0
if [[ -n $baseline ]] && takes_several "$baseline"; then
  baseline_several=1
fi

# Elapsed nanoseconds of a command run in a folder rid of earlier outputs.
clean() {
  find "$1" -type f \( -name '*.enc' -o -name '*.txt' -o -name '*.dec' -o -name '*.gz' -o -name '*.out' \) -delete
}
elapsed() {
  local dir=$1
  shift
  clean "$dir"
  local start end
  start=$(date +%s%N)
  (cd "$dir" && "$@")
  end=$(date +%s%N)
  echo $((end - start))
}
each_mivo() { for f in "${names[@]}"; do "$mivo" "$f" >/dev/null; done; }
each_baseline() { for f in "${names[@]}"; do "$baseline" "$f" >/dev/null; done; }
all_mivo() { "$mivo" "${names[@]}" >/dev/null; }
all_baseline() { "$baseline" "${names[@]}" >/dev/null; }
each_gzip() { for f in "${names[@]}"; do gzip -1 -c -- "$f" >"$f.gz"; done; }
each_gunzip() { for f in "${names[@]}"; do gzip -d -c -- "$f.gz" >"$f.out"; done; }
each_true() { for f in "${names[@]}"; do /bin/true "$f"; done; }

declare -A t
rows=(mivo_each mivo_all base_each base_all gzip gunzip mivo_empty base_empty true)
for ((r = 0; r < runs; r++)); do
  t[mivo_each]+=" $(elapsed "$work/assets" each_mivo)"
  if ((several)); then
    t[mivo_all]+=" $(elapsed "$work/assets" all_mivo)"
  fi
  if ((baseline_several)); then
    t[base_all]+=" $(elapsed "$work/assets" all_baseline)"
  fi
  # gzip -d reads what gzip -1 wrote, so the two run back to back.
  clean "$work/assets"
  start=$(date +%s%N)
  (cd "$work/assets" && each_gzip)
  mid=$(date +%s%N)
  (cd "$work/assets" && each_gunzip)
  end=$(date +%s%N)
  t[gzip]+=" $((mid - start))"
  t[gunzip]+=" $((end - mid))"
  t[mivo_empty]+=" $(elapsed "$work/empty" each_mivo)"
  if [[ -n $baseline ]]; then
    t[base_each]+=" $(elapsed "$work/assets" each_baseline)"
    t[base_empty]+=" $(elapsed "$work/empty" each_baseline)"
  fi
  t[true]+=" $(elapsed "$work/assets" each_true)"
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The per-round values of an awk expression over the round times of the
# rows named, which it reads as $1, $2, ...
per_round() {
  local expr=$1
  shift
  local files=()
  for row in "$@"; do
    echo ${t[$row]} | tr ' ' '\n' >"$work/$row.times"
    files+=("$work/$row.times")
  done
  paste "${files[@]}" | awk "{ print $expr }" | tr '\n' ' '
}

# The medians and the ratios are also the record in doc/performance.md
# (block "per-file").
{
printf '\n%-40s %12s %12s\n' "median of $runs rounds" "ms per file" "ms in all"
label() {
  case $1 in
    mivo_each) echo "mivo, one process per file" ;;
    mivo_all) echo "mivo, all names in one process" ;;
    gzip) echo "gzip -1, one process per file" ;;
    gunzip) echo "gzip -d, one process per file" ;;
    mivo_empty) echo "mivo on empty files, one process each" ;;
    base_each) echo "baseline mivo, one process per file" ;;
    base_all) echo "baseline mivo, all names in one process" ;;
    base_empty) echo "baseline mivo on empty files" ;;
    true) echo "/bin/true, one process per file" ;;
  esac
}
for row in "${rows[@]}"; do
  [[ -n ${t[$row]:-} ]] || continue
  ns=$(echo "${t[$row]}" | median)
  awk -v l="$(label "$row")" -v ns="$ns" -v n="$count" \
    'BEGIN { printf "%-40s %12.3f %12.1f\n", l, ns / n / 1e6, ns / 1e6 }'
done

ratio() {
  local what=$1 limit=$2 ratios=$3
  local m
  m=$(echo "$ratios" | median)
  awk -v w="$what" -v m="$m" -v l="$limit" -v all="$ratios" 'BEGIN {
    verdict = l == "" ? "" : sprintf("goal <= %.2f: %s; ", l, m <= l ? "met" : "NOT met")
    printf "%-52s %6.3f (%srounds: %s)\n", w, m, verdict, all }'
}
echo
ratio "mivo per file / (gzip -1 + gzip -d) per file" 0.5 \
  "$(per_round '$1 / ($2 + $3)' mivo_each gzip gunzip)"
if ((several)); then
  ratio "mivo all names / (gzip -1 + gzip -d) for all files" 0.15 \
    "$(per_round '$1 / ($2 + $3)' mivo_all gzip gunzip)"
fi
ratio "mivo per empty file / /bin/true per file" "" "$(per_round '$1 / $2' mivo_empty true)"
if [[ -n $baseline ]]; then
  ratio "baseline mivo per file / (gzip -1 + gzip -d) per file" "" \
    "$(per_round '$1 / ($2 + $3)' base_each gzip gunzip)"
  ratio "mivo per file / baseline mivo per file" "" "$(per_round '$1 / $2' mivo_each base_each)"
  if ((several && baseline_several)); then
    ratio "baseline mivo all names / (gzip -1 + gzip -d)" "" \
      "$(per_round '$1 / ($2 + $3)' base_all gzip gunzip)"
    ratio "mivo all names / baseline mivo all names" "" \
      "$(per_round '$1 / $2' mivo_all base_all)"
  fi
fi
} | tee "$work/summary"
record_figures per-file <"$work/summary"
