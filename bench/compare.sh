#!/usr/bin/env bash
# Times mivo against gzip -1 and lz4 -1 on one 64 MiB input, and the codec
# alone (bench/codec_bench.cpp) on the same bytes, all in one run so that the
# ratios compare like with like; prints peak memory for 1 MiB and 64 MiB.
#
#   bench/compare.sh CORPUS_DIR [BUILD_DIR]      (or MIVO_CORPUS=CORPUS_DIR)
#
# The input is the corpus files followed by binaries, fonts and texts found
# on this machine, in a fixed order, cut at 64 MiB. BUILD_DIR defaults to
# build/bench (cmake --workflow --preset bench). RUNS (default 5) sets the
# number of rounds; the figures are given as their median and their best.
set -euo pipefail
cd "$(dirname "$0")/.."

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
for tool in gzip lz4 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=$((64 << 20))

# Files of one kind, largest first so that a few big ones and many small
# ones both get in, in an order that does not depend on the file system.
kind() {
  find "$@" -type f -size +4k -size -16M -print0 2>/dev/null |
    xargs -0 -r stat -L -c '%s %n' 2>/dev/null | LC_ALL=C sort -k1,1nr -k2 | cut -d' ' -f2-
}
{
  find "$corpus" -maxdepth 1 -type f ! -name '*.md' | LC_ALL=C sort
  # Binaries, fonts and texts, taken in turns.
  paste -d'\n' \
    <(kind /usr/bin /usr/lib/x86_64-linux-gnu /usr/lib | head -400) \
    <(kind /usr/share/fonts | head -400) \
    <(kind /usr/share/doc /usr/share/common-licenses /usr/include -name '*[!z]' | head -400) |
    grep -v '^$'
} >"$work/list"
input=$work/input.bin
while IFS= read -r f; do
  [[ -r $f ]] && cat -- "$f"
done <"$work/list" | head -c "$size" >"$input" || true
have=$(stat -c %s "$input")
if ((have < size)); then
  echo "only $have bytes of input found; figures are for that size" >&2
fi
head -c $((1 << 20)) "$input" >"$work/small.bin"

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
# pass for encode and decode.
codec_seconds() {
  "$bench" --file="$input" --benchmark_filter='/file/' --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /^"(en|de)code\/file\// {
      split($1, n, "/"); sub(/"/, "", n[1])
      scale = $5 == "ns" ? 1e-9 : $5 == "us" ? 1e-6 : $5 == "ms" ? 1e-3 : 1
      printf "codec-%s %.6f\n", n[1], $3 * scale
    }'
}

gzip -1 -c "$input" >"$work/input.gz"
lz4 -1 -q -c "$input" >"$work/input.lz4"
: >"$work/times"
# Every round times everything once, so that a slow spell of a shared
# machine falls on all of them alike.
for ((r = 1; r <= runs; r++)); do
  {
    rm -f "$input.enc" "$input.txt" "$input.dec"
    echo "mivo $(seconds /dev/null "$mivo" "$input")"
    echo "gzip-c $(seconds "$work/out.gz" gzip -1 -c "$input")"
    echo "gzip-d $(seconds "$work/out" gzip -d -c "$work/input.gz")"
    echo "gzip-c-null $(seconds /dev/null gzip -1 -c "$input")"
    echo "gzip-d-null $(seconds /dev/null gzip -d -c "$work/input.gz")"
    echo "lz4-c $(seconds "$work/out.lz4" lz4 -1 -q -c "$input")"
    echo "lz4-d $(seconds "$work/out" lz4 -d -q -c "$work/input.lz4")"
    codec_seconds
  } >>"$work/times"
done
mb=$(awk -v n="$have" 'BEGIN {print n / 1048576}')
rate() { awk -v s="$1" -v m="$mb" 'BEGIN {printf "%7.1f MiB/s", m / s}'; }

report() {
  local pick=$1
  t() { awk -v k="$1" '$1 == k {print $2}' "$work/times" | "$pick"; }
  echo "$pick of $runs rounds"
  printf '  %-22s %8s  %s  %s\n' "" seconds throughput "size"
  printf '  %-22s %8.3f  %s  %s\n' "mivo (three phases)" "$(t mivo)" "$(rate "$(t mivo)")" \
    "$(stat -c %s "$input.enc")"
  printf '  %-22s %8.3f  %s  %s\n' "gzip -1" "$(t gzip-c)" "$(rate "$(t gzip-c)")" \
    "$(stat -c %s "$work/input.gz")"
  printf '  %-22s %8.3f  %s\n' "gzip -d" "$(t gzip-d)" "$(rate "$(t gzip-d)")"
  printf '  %-22s %8.3f  %s\n' "gzip -1 >/dev/null" "$(t gzip-c-null)" "$(rate "$(t gzip-c-null)")"
  printf '  %-22s %8.3f  %s\n' "gzip -d >/dev/null" "$(t gzip-d-null)" "$(rate "$(t gzip-d-null)")"
  printf '  %-22s %8.3f  %s  %s\n' "lz4 -1" "$(t lz4-c)" "$(rate "$(t lz4-c)")" \
    "$(stat -c %s "$work/input.lz4")"
  printf '  %-22s %8.3f  %s\n' "lz4 -d" "$(t lz4-d)" "$(rate "$(t lz4-d)")"
  printf '  %-22s %8.3f  %s\n' "codec encode" "$(t codec-encode)" "$(rate "$(t codec-encode)")"
  printf '  %-22s %8.3f  %s\n' "codec decode" "$(t codec-decode)" "$(rate "$(t codec-decode)")"
  awk -v m="$(t mivo)" -v c="$(t gzip-c)" -v d="$(t gzip-d)" -v lc="$(t lz4-c)" \
    -v ld="$(t lz4-d)" -v e="$(t codec-encode)" -v u="$(t codec-decode)" \
    -v cn="$(t gzip-c-null)" -v dn="$(t gzip-d-null)" 'BEGIN {
    printf "  mivo / (gzip -1 + gzip -d): %.2f\n", m / (c + d)
    printf "  mivo / (lz4 -1 + lz4 -d): %.2f\n", m / (lc + ld)
    printf "  codec encode = %.2f x gzip -1, codec decode = %.2f x gzip -d (both >/dev/null)\n",
      cn / e, dn / u
    # The codec phases cost about what the codec costs from memory; the
    # rest of a run is the listing and the file traffic.
    printf "  phases: compression ~%.2f s, decompression ~%.2f s, listing and files ~%.2f s\n",
      e, u, m - e - u
  }'
}
echo "input: $have bytes ($(wc -l <"$work/list") files listed)"
report median
report best
# A slow spell that lasts a whole round falls on all of its tools alike, so
# the ratios within each round are the steadiest figures.
awk '
  {
    if ($1 == "mivo") r++
    v[r, $1] = $2
  }
  END {
    for (i = 1; i <= r; i++) {
      whole[i] = v[i, "mivo"] / (v[i, "gzip-c"] + v[i, "gzip-d"])
      enc[i] = v[i, "gzip-c-null"] / v[i, "codec-encode"]
      dec[i] = v[i, "gzip-d-null"] / v[i, "codec-decode"]
    }
    printf "median of the ratios within each round:\n"
    printf "  mivo / (gzip -1 + gzip -d): %.2f\n", mid(whole, r)
    printf "  codec encode = %.2f x gzip -1, codec decode = %.2f x gzip -d (both >/dev/null)\n",
      mid(enc, r), mid(dec, r)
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
large=$(peak "$input")
awk -v s="$small" -v l="$large" 'BEGIN {
  printf "peak memory: 1 MiB input %d KiB, 64 MiB input %d KiB (%+.1f%%)\n", s, l, 100 * (l - s) / s
}'
