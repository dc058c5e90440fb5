#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the README's console sessions (its ```console blocks) as printed:
# each "$ " line is a command, run by sh in a folder that holds the sample
# files the README names, with this build's mivo as `mivo` on the PATH;
# the lines up to the next command are what it must print (standard output
# and standard error, as a console shows them). Sessions run in order in
# the same folder, so a command sees the files the ones before it wrote.
#
#   console.sh MIVO SOURCE_DIR WORK_DIR
set -u
mivo=$1
source=$2
work=$3
rm -rf "$work"
mkdir -p "$work/bin" "$work/session" "$work/run" || exit 1
ln -s "$mivo" "$work/bin/mivo" || exit 1
cp "$source/examples/data/splash.bmp" "$source/bench/data/alice-8k.txt" "$work/run/" || exit 1

awk -v dir="$work/session" '
  /^```console$/ { on = 1; next }
  on && /^```/ { on = 0; next }
  on && /^\$ / { n++; print substr($0, 3) > (dir "/" n ".cmd"); printf "" > (dir "/" n ".out"); next }
  on && n { print > (dir "/" n ".out") }
' "$source/README.md"
count=$(ls "$work/session" | grep -c '\.cmd$')
if [ "$count" -eq 0 ]; then
  echo "README.md has no console session"
  exit 1
fi
failed=0
i=1
while [ $i -le "$count" ]; do
  command=$(cat "$work/session/$i.cmd")
  (cd "$work/run" && PATH="$work/bin:$PATH" sh -c "$command") >"$work/session/$i.got" 2>&1
  if ! cmp -s "$work/session/$i.out" "$work/session/$i.got"; then
    echo "\$ $command: the README shows (-), the command printed (+):"
    diff -u "$work/session/$i.out" "$work/session/$i.got" | tail -n +3
    failed=1
  fi
  i=$((i + 1))
done
[ $failed -eq 0 ] && echo "$count commands print what the README shows"
exit $failed
