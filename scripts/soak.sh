#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Soak of the whole tool, too slow for CI. Runs the release build on
#  1. 1 GiB of mixed real data (programs, libraries and texts found on this
#     machine, in a fixed shuffled order): the round trip must be exact, the
#     printed totals and the listing right, and the peak memory that of an
#     8 MB input, whose stream already fills every buffer a larger one uses;
#  2. a sparse input of more than 4 GiB of zeros: its totals must print
#     without wrapping at 32 bits, and it must come back exact too.
# The data is made in WORKDIR (default: a new folder under $TMPDIR or
# /tmp), which needs about 10 GiB free and is removed afterwards.
# Usage: scripts/soak.sh [WORKDIR]
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ ! -x /usr/bin/time ]]; then
  echo "soak: /usr/bin/time is missing (Debian package time)" >&2
  exit 1
fi
cmake --workflow --preset release >/dev/null
mivo=$root/build/release/mivo

if (($#)); then
  mkdir -p "$1"
  work=$(mktemp -d "$1/mivo-soak-XXXXXX")
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/mivo-soak-XXXXXX")
fi
trap 'rm -rf "$work"' EXIT
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((free_kb < 10 * 1024 * 1024)); then
  echo "soak: $work has $((free_kb / 1024)) MiB free, 10 GiB needed" >&2
  exit 1
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Kilobytes with one decimal, as "%.1f" of total / 1024 prints them.
kb() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1024 }'; }

# Runs the tool on $1 in the work folder; sets rss (KiB) and secs.
run() {
  local name=$1 status=0
  (cd "$work" && /usr/bin/time -f '%M %e' -o "$name.time" "$mivo" "$name" >"$name.out") ||
    status=$?
  read -r rss secs < <(tail -n 1 "$work/$name.time")
  ((status == 0)) || {
    fail "$name: exit status $status, console $(tr '\n' '|' <"$work/$name.out")"
    return 1
  }
}

# Checks the console lines, the listing and the round trip of $1.
check() {
  local name=$1 f=$work/$1
  local plain packed
  plain=$(stat -c %s "$f")
  packed=$(stat -c %s "$f.enc")
  printf '圧縮中: 完了 %s byte(%sKB)\nCSV化: 完了\n解凍中: 完了 %s byte(%sKB)\n' \
    "$packed" "$(kb "$packed")" "$plain" "$(kb "$plain")" >"$f.expected"
  cmp -s "$f.out" "$f.expected" || fail "$name: console reads $(tr '\n' '|' <"$f.out")"
  local header
  header="/* ${packed}byte($(kb "$packed")KB) */"
  [[ $(head -n 1 "$f.txt") == "$header" ]] || fail "$name: listing header is not $header"
  # Header line, five characters per entry and a line end after every 16th.
  local listing=$((${#header} + 1 + 5 * packed + packed / 16))
  (($(stat -c %s "$f.txt") == listing)) || fail "$name: listing is not $listing bytes"
  cmp -s "$f" "$f.dec" || fail "$name: $name.dec differs from $name"
  echo "$name: $plain bytes -> $packed bytes, peak $rss KiB, $secs s" | tee -a "$work/summary"
}

# 1. Mixed real data. A folder that cannot be read, or cat cut off by head,
# is no failure here; the size check below is.
(
  set +o pipefail
  find /usr/bin /usr/lib /usr/share -xdev -type f -readable -size +0 -print0 2>/dev/null |
    sort -z | shuf -z --random-source=<(yes mivo) >"$work/sources"
  xargs -0 cat -- <"$work/sources" 2>/dev/null | head -c $((1 << 30)) >"$work/mixed"
)
if (($(stat -c %s "$work/mixed") != 1 << 30)); then
  echo "soak: less than 1 GiB of files under /usr" >&2
  exit 1
fi
head -c 8000000 "$work/mixed" >"$work/small"

run small && check small
small_rss=$rss
run mixed && check mixed
# Nothing may grow with the input: allow only the noise seen between runs
# of one and the same input.
((rss <= small_rss + 512)) || fail "mixed: peak $rss KiB against $small_rss KiB for 8 MB"
rm -f "$work"/mixed* "$work"/small*

# 2. More than 4 GiB, sparse, so that every 32-bit total would wrap.
size=$(((1 << 32) + 1000003))
truncate -s "$size" "$work/sparse"
run sparse && check sparse
grep -q "完了 $size byte" "$work/sparse.out" || fail "sparse: total $size not printed"
((rss <= small_rss + 512)) || fail "sparse: peak $rss KiB against $small_rss KiB for 8 MB"

if ((failures)); then
  echo "soak: $failures failure(s)"
  exit 1
fi
echo "soak: passed ($(date -u +%Y-%m-%d), $(uname -m))"
# The figures are doc/robustness.md's record of the last soak (timed, so
# written, never checked).
{
  echo '```text'
  cat "$work/summary"
  echo "soak: passed ($(uname -m), $(gcc --version | head -n 1))"
  echo '```'
} | scripts/doc-block.sh --timed doc/robustness.md soak
