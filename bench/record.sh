# SPDX-License-Identifier: MIT
# Sourced by the timing scripts: record_figures BLOCK < SUMMARY writes the
# summary a script printed into the block BLOCK of doc/performance.md
# (scripts/doc-block.sh --timed: written whenever the script runs, never
# checked), under a line that says on what it was timed.
record_figures() {
  local cpu versions=""
  cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
  for tool in gzip lz4 zstd; do
    versions+=", $("$tool" --version 2>&1 | head -n 1 | sed 's/^\** *//; s/,* by .*//')"
  done
  {
    echo '```text'
    echo "$(nproc) cores${cpu:+ of $cpu}${versions}"
    grep -v '^$'
    echo '```'
  } | scripts/doc-block.sh --timed doc/performance.md "$1"
}
