#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the codec of two or more builds side by side: each round runs every
# build's codec benchmark (bench/codec_bench.cpp) once on the corpus and
# once on the 64 MiB mix of bench/compare.sh, so that a slow spell of a
# shared machine falls on all of them alike. Prints each build's speed and
# its speed as a multiple of the first build's, both as the median over the
# rounds of the ratio taken within each round (with the lowest and the
# highest of those ratios), and beside them the same from each build's
# fastest round: another job on the machine only ever
# adds time, so the fastest rounds are the least disturbed.
#
#   bench/compare-builds.sh CORPUS_DIR BUILD_DIR BUILD_DIR...
#
# e.g. the GCC and the Clang release builds:
#   cmake --workflow --preset bench && cmake --workflow --preset bench-clang
#   bench/compare-builds.sh CORPUS_DIR build/bench build/bench-clang
# RUNS (default 7) sets the number of rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/inputs.sh

corpus=${1:-}
if [[ -z $corpus || ! -d $corpus || $# -lt 3 ]]; then
  echo "usage: bench/compare-builds.sh CORPUS_DIR BUILD_DIR BUILD_DIR..." >&2
  exit 2
fi
shift
builds=("$@")
runs=${RUNS:-7}
for b in "${builds[@]}"; do
  [[ -x $b/bench/mivo_bench ]] || { echo "missing $b/bench/mivo_bench" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_inputs "$corpus" "$work"

# One line per benchmark: build index, direction, input, seconds per pass.
# CPU time rather than wall time: on a shared machine a build that is
# descheduled for a moment would otherwise pay for it.
codec_seconds() {
  "${builds[$1]}/bench/mivo_bench" --file="$work/corpus.bin" --file="$work/mix.bin" \
    --benchmark_filter='/file/' --benchmark_format=csv 2>/dev/null |
    awk -F, -v b="$1" '$1 ~ /^"(en|de)code\/file\// {
      split($1, n, "/"); sub(/"/, "", n[1]); sub(/\.bin"$/, "", n[3])
      scale = $5 == "ns" ? 1e-9 : $5 == "us" ? 1e-6 : $5 == "ms" ? 1e-3 : 1
      printf "%d %s %s %.9f\n", b, n[1], n[3], $4 * scale
    }'
}

n=${#builds[@]}
for ((r = 1; r <= runs; r++)); do
  # The order turns with every round, so that no build always runs first.
  for ((k = 0; k < n; k++)); do
    codec_seconds $(((k + r) % n)) | sed "s/^/$r /"
  done
done >"$work/times"

sizes="corpus $(stat -c %s "$work/corpus.bin") mix $(stat -c %s "$work/mix.bin")"
echo "inputs: $sizes bytes; median of $runs rounds"
awk -v sizes="$sizes" -v n="$n" -v names="${builds[*]}" '
  BEGIN {
    split(sizes, s, " ")
    for (i = 1; i < 4; i += 2) bytes[s[i]] = s[i + 1]
    split(names, name, " ")
  }
  { t[$1, $2, $3, $4] = $5; if ($1 > rounds) rounds = $1 }
  END {
    for (b = 0; b < n; b++) {
      printf "%s\n", name[b + 1]
      for (in_i = 1; in_i <= 2; in_i++) {
        input = in_i == 1 ? "corpus" : "mix"
        for (d_i = 1; d_i <= 2; d_i++) {
          dir = d_i == 1 ? "encode" : "decode"
          for (r = 1; r <= rounds; r++) {
            speed[r] = bytes[input] / 1048576 / t[r, b, dir, input]
            ratio[r] = t[r, 0, dir, input] / t[r, b, dir, input]
          }
          fast = 0
          fast0 = 0
          for (r = 1; r <= rounds; r++) {
            if (fast == 0 || t[r, b, dir, input] < fast) fast = t[r, b, dir, input]
            if (fast0 == 0 || t[r, 0, dir, input] < fast0) fast0 = t[r, 0, dir, input]
          }
          printf "  %-6s %-6s %7.1f MiB/s (best %7.1f)", dir, input, mid(speed, rounds),
            bytes[input] / 1048576 / fast
          if (b > 0) {
            m = mid(ratio, rounds)
            printf "  %.2f x %s (min %.2f, max %.2f; best %.2f)", m, name[1], ratio[1],
              ratio[rounds], fast0 / fast
          }
          printf "\n"
        }
      }
    }
  }
  function mid(a, k,    i, j, x) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
    return a[int((k + 1) / 2)]
  }' "$work/times"
