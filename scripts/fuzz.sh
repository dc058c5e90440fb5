#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzzers and runs every one of them, each codec target against
# every switch build of the codec (fuzz/CMakeLists.txt), side by side for
# SECONDS on every core of the machine: one process per core, the cores
# dealt out in turn, so each fuzzer has at least one and the codec's have
# the cores left over. The processes of one fuzzer share its corpus folder,
# which libFuzzer reads again as the others add to it. Fails on any
# finding: a failed check, a sanitizer report, a leak, a hang or a blown
# memory limit. The input that found it is kept in build/fuzz/runs/findings/
# until the next run; add it to fuzz/corpus/<target>/ once the fault is
# fixed, so that the replay test keeps it. A clean run writes each fuzzer's
# executions into doc/robustness.md.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60)
# CORES (default: nproc) sets the number of processes, JOBS the build's.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
cores=${CORES:-$(nproc)}
if ! [[ $seconds =~ ^[1-9][0-9]*$ && $cores =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]  (CORES, if set, a number of processes)" >&2
  exit 2
fi

cmake --preset fuzz
cmake --build --preset fuzz -j "${JOBS:-$cores}"
# Every fuzzer the build made, with its seeds (build/fuzz/fuzz/fuzzers.txt).
declare -A seeds_of
targets=()
while read -r t seeds; do
  targets+=("$t")
  seeds_of[$t]=$seeds
done <build/fuzz/fuzz/fuzzers.txt
if ((${#targets[@]} == 0)); then
  echo "fuzz: the build made no fuzzer" >&2
  exit 1
fi
out=build/fuzz/runs
findings=$out/findings
rm -rf "$out"
mkdir -p "$out" "$findings"

# Process k runs fuzzer k mod the number of fuzzers.
processes=$((cores > ${#targets[@]} ? cores : ${#targets[@]}))
pids=()
owner=()
for ((k = 0; k < processes; k++)); do
  t=${targets[$((k % ${#targets[@]}))]}
  # New inputs go to the first folder, which is thrown away with the build.
  mkdir -p "$out/$t"
  read -ra seeds <<<"${seeds_of[$t]}"
  build/fuzz/fuzz/"${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-$k-" "$out/$t" "${seeds[@]}" \
    >"$out/$t.$k.log" 2>&1 &
  pids+=($!)
  owner+=("$t")
done

failed=0
declare -A bad
for k in "${!pids[@]}"; do
  if ! wait "${pids[$k]}"; then
    bad[${owner[$k]}]=1
    failed=1
    echo "fuzz ${owner[$k]}: FINDING (log: $out/${owner[$k]}.$k.log, input: $findings/)"
    tail -n 40 "$out/${owner[$k]}.$k.log"
  fi
done

: >"$out/summary"
for t in "${targets[@]}"; do
  logs=("$out/$t".*.log)
  runs=$(cat "${logs[@]}" | sed -n 's/^stat::number_of_executed_units: *//p' |
    awk '{ n += $1 } END { print n + 0 }')
  if [[ -n ${bad[$t]:-} ]]; then
    verdict="FINDING"
  else
    verdict="no finding"
  fi
  on=${#logs[@]}
  printf 'fuzz %-17s %11d executions in %s s on %d core%s, %s\n' "$t:" "$runs" "$seconds" \
    "$on" "$( ((on == 1)) || echo s)" "$verdict" | tee -a "$out/summary"
done
# A clean run is doc/robustness.md's record of the last one (timed, so
# written, never checked).
if ((!failed)); then
  { echo '```text'; echo "$cores cores of $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
    cat "$out/summary"; echo '```'; } |
    scripts/doc-block.sh --timed doc/robustness.md fuzz
fi
exit "$failed"
