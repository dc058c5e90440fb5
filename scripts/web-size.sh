#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The size of each file of the page (build/web/site), which must stay
# within 300 KB (307200 bytes) in all, written into doc/web.md (checked
# there in CI, MIVO_DOC_CHECK=1).
#   scripts/web-size.sh [build/web]
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build/web}/site
limit=307200
total=0
table="| file | bytes |
|---|---|"
while IFS= read -r file; do
  size=$(stat -c %s "$site/$file")
  total=$((total + size))
  table+="
| \`$file\` | $size |"
done < <(cd "$site" && find . -type f -printf '%P\n' | LC_ALL=C sort)
table+="
| all | $total |"
echo "$table"
scripts/doc-block.sh doc/web.md web-size <<<"$table"
if ((total > limit)); then
  echo "web-size: the page is $total bytes, over its $limit" >&2
  exit 1
fi
