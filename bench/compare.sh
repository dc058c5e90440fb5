#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times mivo against gzip -1, lz4 -1 and zstd -1 on the corpus and on a
# 64 MiB mix, and the codec alone (bench/codec_bench.cpp) on the same bytes,
# all in one run so that the ratios compare like with like; prints peak
# memory for 1 MiB and 64 MiB.
#
#   bench/compare.sh CORPUS_DIR [BUILD_DIR]      (or MIVO_CORPUS=CORPUS_DIR)
#
# The corpus input is the corpus files one after the other; the mix is the
# same files followed by binaries, fonts and texts found on this machine, in
# a fixed order, cut at 64 MiB (bench/inputs.sh). BUILD_DIR defaults to
# build/bench (cmake --workflow --preset bench). RUNS (default 5) sets the
# number of rounds; the figures are given as their median and their best.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/inputs.sh

corpus=${1:-${MIVO_CORPUS:-}}
build=${2:-build/bench}
runs=${RUNS:-5}
if [[ -z $corpus || ! -d $corpus ]]; then
  echo "usage: bench/compare.sh CORPUS_DIR [BUILD_DIR]  (or set MIVO_CORPUS)" >&2
  exit 2
fi
mivo=$build/mivo
bench=$build/bench/mivo_bench
for tool in "$mivo" "$bench"; do
  [[ -x $tool ]] || { echo "missing $tool: run cmake --workflow --preset bench" >&2; exit 2; }
done
for tool in gzip lz4 zstd /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_inputs "$corpus" "$work"
head -c $((1 << 20)) "$work/mix.bin" >"$work/small.bin"

# Wall seconds of one command, its standard output written to the file
# given first. Against the whole tool, which writes its three files, the
# peers write real files too; against the codec alone, which touches no
# file, they write to /dev/null.
# Every run starts without the files an earlier run left, as a first run
# does: rewriting a file in place makes the file system flush the old one
# at close, which would time the disk rather than the tool.
seconds() {
  local start end to=$1
  shift
  [[ $to == /dev/null ]] || rm -f "$to"
  start=$(date +%s%N)
  "$@" >"$to"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))e-6
}
median() { LC_ALL=C sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
best() { LC_ALL=C sort -g | head -n 1; }

# The codec alone, fed through the tool's pump from memory: seconds per
# pass for encode and decode of each input.
codec_seconds() {
  "$bench" --file="$work/corpus.bin" --file="$work/mix.bin" --benchmark_filter='/file/' \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /^"(en|de)code\/file\// {
      split($1, n, "/"); sub(/"/, "", n[1]); sub(/\.bin"$/, "", n[3])
      scale = $5 == "ns" ? 1e-9 : $5 == "us" ? 1e-6 : $5 == "ms" ? 1e-3 : 1
      printf "%s codec-%s %.6f\n", n[3], n[1], $3 * scale
    }'
}

inputs=(corpus mix)
for in in "${inputs[@]}"; do
  gzip -1 -c "$work/$in.bin" >"$work/$in.gz"
  lz4 -1 -q -c "$work/$in.bin" >"$work/$in.lz4"
  zstd -1 -q -c "$work/$in.bin" >"$work/$in.zst"
done
# One round times everything on one input once.
round() {
  local in=$1 f=$work/$1.bin
  rm -f "$f.enc" "$f.txt" "$f.dec"
  echo "mivo $(seconds /dev/null "$mivo" "$f")"
  echo "gzip-c $(seconds "$work/out.gz" gzip -1 -c "$f")"
  echo "gzip-d $(seconds "$work/out" gzip -d -c "$work/$in.gz")"
  echo "gzip-c-null $(seconds /dev/null gzip -1 -c "$f")"
  echo "gzip-d-null $(seconds /dev/null gzip -d -c "$work/$in.gz")"
  echo "lz4-c $(seconds "$work/out.lz4" lz4 -1 -q -c "$f")"
  echo "lz4-d $(seconds "$work/out" lz4 -d -q -c "$work/$in.lz4")"
  echo "zstd-c $(seconds "$work/out.zst" zstd -1 -q -c "$f")"
  echo "zstd-d $(seconds "$work/out" zstd -d -q -c "$work/$in.zst")"
}
: >"$work/times"
# Every round times everything once, so that a slow spell of a shared
# machine falls on all of them alike.
for ((r = 1; r <= runs; r++)); do
  {
    for in in "${inputs[@]}"; do
      round "$in" | sed "s/^/$in /"
    done
    codec_seconds
  } >>"$work/times"
done

report() {
  local in=$1 pick=$2 mb
  mb=$(awk -v n="$(stat -c %s "$work/$in.bin")" 'BEGIN {print n / 1048576}')
  t() { awk -v i="$in" -v k="$1" '$1 == i && $2 == k {print $3}' "$work/times" | "$pick"; }
  line() {
    printf '  %-22s %8.3f  %7.1f MiB/s' "$1" "$2" "$(awk -v s="$2" -v m="$mb" 'BEGIN {print m / s}')"
    [[ -z ${3:-} ]] || printf '  %s' "$(stat -c %s "$3")"
    printf '\n'
  }
  echo "$in, $pick of $runs rounds"
  printf '  %-22s %8s  %s  %s\n' "" seconds "  throughput" "size"
  line "mivo (three phases)" "$(t mivo)" "$work/$in.bin.enc"
  line "gzip -1" "$(t gzip-c)" "$work/$in.gz"
  line "gzip -d" "$(t gzip-d)"
  line "gzip -1 >/dev/null" "$(t gzip-c-null)"
  line "gzip -d >/dev/null" "$(t gzip-d-null)"
  line "lz4 -1" "$(t lz4-c)" "$work/$in.lz4"
  line "lz4 -d" "$(t lz4-d)"
  line "zstd -1" "$(t zstd-c)" "$work/$in.zst"
  line "zstd -d" "$(t zstd-d)"
  line "codec encode" "$(t codec-encode)"
  line "codec decode" "$(t codec-decode)"
  awk -v m="$(t mivo)" -v c="$(t gzip-c)" -v d="$(t gzip-d)" -v lc="$(t lz4-c)" \
    -v ld="$(t lz4-d)" -v zc="$(t zstd-c)" -v zd="$(t zstd-d)" -v e="$(t codec-encode)" \
    -v u="$(t codec-decode)" -v cn="$(t gzip-c-null)" -v dn="$(t gzip-d-null)" 'BEGIN {
    printf "  mivo / (gzip -1 + gzip -d): %.2f\n", m / (c + d)
    printf "  mivo / (lz4 -1 + lz4 -d): %.2f\n", m / (lc + ld)
    printf "  mivo / (zstd -1 + zstd -d): %.2f\n", m / (zc + zd)
    printf "  codec encode = %.2f x gzip -1, codec decode = %.2f x gzip -d (both >/dev/null)\n",
      cn / e, dn / u
    # The codec phases cost about what the codec costs from memory. On an
    # input this large the decompression runs beside the compression, so
    # the rest of a run is the listing and the file traffic.
    printf "  phases: compression ~%.2f s with the decompression (~%.2f s) beside it, listing and files ~%.2f s\n",
      e, u, m - e
  }'
}
for in in "${inputs[@]}"; do
  echo "$in: $(stat -c %s "$work/$in.bin") bytes"
  report "$in" median
  report "$in" best
done
echo "the mix: $(wc -l <"$work/list") files listed"
# A slow spell that lasts a whole round falls on all of its tools alike, so
# the ratios within each round are the steadiest figures.
awk -v names="${inputs[*]}" '
  $1 == "corpus" && $2 == "mivo" { r++ }
  { v[r, $1, $2] = $3 }
  END {
    printf "median of the ratios within each round:\n"
    k = split(names, in_, " ")
    for (j = 1; j <= k; j++) {
      x = in_[j]
      for (i = 1; i <= r; i++) {
        whole[i] = v[i, x, "mivo"] / (v[i, x, "gzip-c"] + v[i, x, "gzip-d"])
        enc[i] = v[i, x, "gzip-c-null"] / v[i, x, "codec-encode"]
        dec[i] = v[i, x, "gzip-d-null"] / v[i, x, "codec-decode"]
      }
      printf "  %s: mivo / (gzip -1 + gzip -d): %.2f\n", x, mid(whole, r)
      printf "  %s: codec encode = %.2f x gzip -1, codec decode = %.2f x gzip -d (both >/dev/null)\n",
        x, mid(enc, r), mid(dec, r)
    }
  }
  function mid(a, n,    i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((n + 1) / 2)]
  }' "$work/times"

# Peak memory of a whole run.
peak() {
  /usr/bin/time -v "$mivo" "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
}
small=$(peak "$work/small.bin")
large=$(peak "$work/mix.bin")
awk -v s="$small" -v l="$large" 'BEGIN {
  printf "peak memory: 1 MiB input %d KiB, 64 MiB input %d KiB (%+.1f%%)\n", s, l, 100 * (l - s) / s
}'
