#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times mivo against gzip -1, lz4 -1 and zstd -1 on the corpus and on a
# 64 MiB mix, and the codec alone (bench/codec_bench.cpp) on the same bytes,
# all in one run so that the ratios compare like with like; prints peak
# memory for 1 MiB, 64 MiB and a 4 GiB sparse file, and each goal met or
# not:
#   - the codec alone encodes at least 3 times as fast as gzip -1 and
#     decodes at least 4 times as fast as gzip -d;
#   - the whole run takes at most 0.5 times gzip -1 plus gzip -d;
#   - peak memory is at most 4 MiB at every size.
#
#   bench/compare.sh CORPUS_DIR [BUILD_DIR [BASELINE_BUILD_DIR]]
#                                                (or MIVO_CORPUS=CORPUS_DIR)
#
# The corpus input is the corpus files one after the other; the mix is the
# same files followed by binaries, fonts and texts found on this machine, in
# a fixed order, cut at 64 MiB (bench/inputs.sh). BUILD_DIR defaults to
# build/bench (cmake --workflow --preset bench). A baseline build, say one
# of the tree before a change, is timed in the same rounds, whole run and
# codec alone. RUNS (default 5) sets the number of rounds; the figures are
# given as their median and their best. The 4 GiB file needs about 8 GB of
# free disk for its outputs; SPARSE=0 leaves it out. The ratios and the
# peak memory are written into doc/performance.md (bench/record.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/inputs.sh
. bench/record.sh

corpus=${1:-${MIVO_CORPUS:-}}
build=${2:-build/bench}
baseline_build=${3:-}
runs=${RUNS:-5}
if [[ -z $corpus || ! -d $corpus ]]; then
  echo "usage: bench/compare.sh CORPUS_DIR [BUILD_DIR]  (or set MIVO_CORPUS)" >&2
  exit 2
fi
mivo=$(realpath "$build/mivo")
bench=$build/bench/mivo_bench
tools=("$mivo" "$bench")
base=""
base_bench=""
if [[ -n $baseline_build ]]; then
  base=$(realpath "$baseline_build/mivo")
  base_bench=$baseline_build/bench/mivo_bench
  tools+=("$base" "$base_bench")
fi
for tool in "${tools[@]}"; do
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
# pass for encode and decode of each input, by the benchmark given first,
# the rows named with the suffix given second.
codec_seconds() {
  "$1" --file="$work/corpus.bin" --file="$work/mix.bin" --benchmark_filter='/file/' \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v suffix="$2" '$1 ~ /^"(en|de)code\/file\// {
      split($1, n, "/"); sub(/"/, "", n[1]); sub(/\.bin"$/, "", n[3])
      scale = $5 == "ns" ? 1e-9 : $5 == "us" ? 1e-6 : $5 == "ms" ? 1e-3 : 1
      printf "%s codec-%s%s %.6f\n", n[3], n[1], suffix, $3 * scale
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
  if [[ -n $base ]]; then
    rm -f "$f.enc" "$f.txt" "$f.dec"
    echo "mivo-base $(seconds /dev/null "$base" "$f")"
  fi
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
    codec_seconds "$bench" ""
    [[ -z $base_bench ]] || codec_seconds "$base_bench" -base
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
    # The codec phases cost about what the codec costs from memory; the
    # rest of a run is the listing and the file traffic.
    printf "  phases: compression ~%.2f s, decompression ~%.2f s, listing and files ~%.2f s\n",
      e, u, m - e - u
  }'
}
for in in "${inputs[@]}"; do
  echo "$in: $(stat -c %s "$work/$in.bin") bytes"
  report "$in" median
  report "$in" best
done
echo "the mix: $(wc -l <"$work/list") files listed"
# The ratios and the peak memory are also the record in
# doc/performance.md (block "compare").
{
# A slow spell that lasts a whole round falls on all of its tools alike, so
# the ratios within each round are the steadiest figures.
awk -v names="${inputs[*]}" '
  $1 == "corpus" && $2 == "mivo" { r++ }
  { v[r, $1, $2] = $3; if ($2 == "mivo-base") based = 1 }
  END {
    printf "median of the ratios within each round:\n"
    k = split(names, in_, " ")
    for (j = 1; j <= k; j++) {
      x = in_[j]
      for (i = 1; i <= r; i++) {
        whole[i] = v[i, x, "mivo"] / (v[i, x, "gzip-c"] + v[i, x, "gzip-d"])
        enc[i] = v[i, x, "gzip-c-null"] / v[i, x, "codec-encode"]
        dec[i] = v[i, x, "gzip-d-null"] / v[i, x, "codec-decode"]
        if (based) {
          bwhole[i] = v[i, x, "mivo-base"] / (v[i, x, "gzip-c"] + v[i, x, "gzip-d"])
          benc[i] = v[i, x, "gzip-c-null"] / v[i, x, "codec-encode-base"]
          bdec[i] = v[i, x, "gzip-d-null"] / v[i, x, "codec-decode-base"]
        }
      }
      w = mid(whole, r); e = mid(enc, r); d = mid(dec, r)
      printf "  %s: mivo / (gzip -1 + gzip -d): %.2f (goal <= 0.5: %s)\n", x, w, (w <= 0.5 ? "met" : "NOT met")
      printf "  %s: codec encode = %.2f x gzip -1 (goal >= 3: %s), codec decode = %.2f x gzip -d (goal >= 4: %s) (both >/dev/null)\n",
        x, e, (e >= 3 ? "met" : "NOT met"), d, (d >= 4 ? "met" : "NOT met")
      if (based) {
        printf "  %s: baseline mivo / (gzip -1 + gzip -d): %.2f; baseline codec encode = %.2f x gzip -1, decode = %.2f x gzip -d\n",
          x, mid(bwhole, r), mid(benc, r), mid(bdec, r)
      }
    }
  }
  function mid(a, n,    i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((n + 1) / 2)]
  }' "$work/times"

# Peak memory of a whole run of the tool given second (the baseline's too,
# when there is one), its outputs removed after it.
peak() {
  local kib
  kib=$(/usr/bin/time -v "$2" "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}')
  rm -f "$1.enc" "$1.txt" "$1.dec"
  echo "$kib"
}
peak_line() {
  local what=$1 tool=$2
  local sizes=("1 MiB" "64 MiB") files=("$work/small.bin" "$work/mix.bin") line="" top=0 kib
  if [[ ${SPARSE:-1} != 0 ]]; then
    truncate -s 4G "$work/sparse.bin"
    sizes+=("4 GiB sparse")
    files+=("$work/sparse.bin")
  fi
  for i in "${!files[@]}"; do
    kib=$(peak "${files[i]}" "$tool")
    line+="${line:+, }${sizes[i]} input $kib KiB"
    if ((kib > top)); then top=$kib; fi
  done
  rm -f "$work/sparse.bin"
  echo "peak memory, $what: $line (goal <= 4096 KiB: $( ((top <= 4096)) && echo met || echo NOT met))"
}
peak_line mivo "$mivo"
[[ -z $base ]] || peak_line "baseline mivo" "$base"
} | tee "$work/summary"
record_figures compare <"$work/summary"
