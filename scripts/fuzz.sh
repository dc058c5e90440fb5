#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzzers and runs each for a bounded time, side by side, from
# the committed corpus. Fails on any finding: a failed check, a sanitizer
# report, a leak, a hang or a blown memory limit. The input that found it
# is kept in build/fuzz/runs/findings/ until the next run; add it to
# fuzz/corpus/<target>/ once the fault is fixed, so that the replay test
# keeps it.
# Usage: scripts/fuzz.sh [SECONDS_EACH]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(decode round_trip image font)

cmake --workflow --preset fuzz
out=build/fuzz/runs
findings=$out/findings
rm -rf "$out"
mkdir -p "$out" "$findings"

pids=()
for t in "${targets[@]}"; do
  # New inputs go to the first folder, which is thrown away with the build.
  mkdir -p "$out/$t"
  seeds=("fuzz/corpus/$t")
  # The picture stage starts from its fixtures too: every format and variant.
  if [[ $t == image ]]; then
    seeds+=(tests/image/fixtures)
  fi
  build/fuzz/fuzz/"${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$out/$t" "${seeds[@]}" \
    >"$out/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
: >"$out/summary"
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log")
    echo "fuzz $t: ${runs:-?} executions in ${seconds} s, no finding" | tee -a "$out/summary"
  else
    failed=1
    echo "fuzz $t: FINDING (log: $out/$t.log, input: $findings/)"
    tail -n 40 "$out/$t.log"
  fi
done
# A clean run is doc/robustness.md's record of the last one (timed, so
# written, never checked).
if ((!failed)); then
  { echo '```text'; cat "$out/summary"; echo '```'; } |
    scripts/doc-block.sh --timed doc/robustness.md fuzz
fi
exit "$failed"
