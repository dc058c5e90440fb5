#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keeps a measured block of a document equal to what its script measures.
#   some-measurement | scripts/doc-block.sh FILE NAME
# The block is the text between the lines "<!-- begin NAME -->" and
# "<!-- end NAME -->" of FILE. By default the block is replaced by standard
# input; with MIVO_DOC_CHECK=1 the file is left alone and the script fails,
# showing the difference, when the block is not what standard input holds.
# CI runs every measuring script with MIVO_DOC_CHECK=1, so no figure in the
# documents can go stale.
#   some-timing | scripts/doc-block.sh --timed FILE NAME
# Timed figures change with the machine and its load, so they are written
# when their script runs and never checked: with MIVO_DOC_CHECK=1 the file
# is left alone and the script succeeds.
set -euo pipefail
timed=0
if [[ ${1-} == --timed ]]; then
  timed=1
  shift
fi
if (($# != 2)); then
  echo "usage: scripts/doc-block.sh [--timed] FILE NAME < block" >&2
  exit 2
fi
file=$1 name=$2
begin="<!-- begin $name -->" end="<!-- end $name -->"
if ! grep -qxF "$begin" "$file" || ! grep -qxF "$end" "$file"; then
  echo "doc-block: $file has no block '$name'" >&2
  exit 1
fi
block=$(mktemp)
new=$(mktemp)
trap 'rm -f "$block" "$new"' EXIT
cat >"$block"
awk -v begin="$begin" -v end="$end" -v block="$block" '
  $0 == begin { print; while ((getline line < block) > 0) print line; skip = 1; next }
  $0 == end { skip = 0 }
  !skip { print }
' "$file" >"$new"
if [[ ${MIVO_DOC_CHECK:-0} == 1 && $timed == 1 ]]; then
  echo "doc-block: block '$name' of $file holds timed figures, which are not checked" >&2
elif [[ ${MIVO_DOC_CHECK:-0} == 1 ]]; then
  if ! diff -u "$file" "$new"; then
    echo "doc-block: block '$name' of $file is not what was measured (above)" >&2
    exit 1
  fi
else
  cat "$new" >"$file"
fi
