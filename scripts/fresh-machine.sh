#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's prerequisites line and its two commands, on a Debian 12 that
# has nothing else: a clone of the repository is built and tested in a
# mount namespace whose /usr holds only the files of Debian's required
# packages, apt, and the packages the README names, with what they depend
# on and recommend. Every other installed package (cross compilers,
# emulators, Wine, groff, Clang, git, Google Benchmark...) and every file
# no package owns (/usr/local, generated locales) is out of sight, and so
# is /opt. Fails if a command fails or a test fails; prints the tests that
# reported themselves skipped.
#
#   scripts/fresh-machine.sh        (as root: it installs the prerequisites
#                                    and mounts in a namespace of its own)
#
# It tests the commit checked out, not changes that are not committed.
set -euo pipefail

if [[ ${1-} == --inside ]]; then
  # In the namespace: the view of /usr, then the commands.
  stage=$2 work=$3
  mount --bind "$stage/usr" /usr
  mount -o remount,bind,ro /usr
  if [[ -d /opt ]]; then
    mount -t tmpfs -o mode=755 tmpfs /opt
  fi
  cd "$work/mivo"
  # The two commands a newcomer copies from the README's first code block,
  # run as .ci/run runs them: the first on a sample file, the second as the
  # suite.
  mapfile -t readme < <(awk '/^```/ { n++; next } n == 1' README.md)
  sample=$work/sample/splash.bmp
  mkdir -p "${sample%/*}"
  cp examples/data/splash.bmp "$sample"
  eval "${readme[0]//FILE/\"$sample\"}"
  cmp "$sample" "$sample.dec"
  eval "${readme[1]}" 2>&1 | tee "$work/suite.log"
  # The skipped tests once more, for what each says it lacks (the test
  # preset builds in build/test).
  mapfile -t skipped < <(awk '/tests did not run:/ { on = 1; next }
    on && /\(Skipped\)/ { print $1 } on && !/^[ \t]/ { on = 0 }' "$work/suite.log")
  if ((${#skipped[@]})); then
    numbers=$(printf ',%s' "${skipped[@]}")
    ctest --test-dir build/test -V -I "0,0,0$numbers" 2>&1 |
      grep -E '^[0-9]+: .*(SKIPPED|not installed)' >"$work/reasons" || true
  fi
  exit 0
fi

if ((EUID != 0)); then
  echo "$0: run as root: it installs the prerequisites and mounts /usr in a namespace" >&2
  exit 1
fi
root=$(cd "$(dirname "$0")/.." && pwd)

# The README's prerequisites line, as it stands.
prerequisites=$(grep -o -m1 'apt-get install -y [^`]*' "$root/README.md" || true)
if [[ -z $prerequisites ]]; then
  echo "$0: README.md has no \"apt-get install -y ...\" line" >&2
  exit 1
fi
read -r -a wanted <<<"${prerequisites#apt-get install -y }"
echo "==> $prerequisites"
DEBIAN_FRONTEND=noninteractive $prerequisites -qq

# Beside /usr on the same file system where it can be, so that the view is
# hard links rather than copies.
work=$(mktemp -d "${TMPDIR:-/var/tmp}/mivo-fresh.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/mivo"

# What a minimal Debian 12 has once the prerequisites are installed: the
# required and essential packages and apt (debootstrap's minbase), the
# README's packages, and everything those depend on or recommend, as far as
# it is installed here.
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }')
mapfile -t base < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Priority} ${Essential}\n' |
  awk '$1 == "ii" && ($3 == "required" || $4 == "yes") { print $2 }')
mapfile -t allowed < <(
  apt-cache depends --recurse --installed --no-suggests --no-conflicts --no-breaks \
      --no-replaces --no-enhances "${base[@]}" apt "${wanted[@]}" | grep -v '^[ <]' | sort -u |
    comm -12 - <(printf '%s\n' "${installed[@]}" | sort -u))

# Their files, with the paths of a merged /usr (dpkg still lists /bin/sh),
# then the symlinks no package owns (alternatives, /bin/sh) whose target is
# one of those files.
merged='s#^/(bin|sbin|lib|lib32|lib64|libx32)/#/usr/\1/#'
dpkg-query -L "${allowed[@]}" | grep '^/usr/\|^/bin/\|^/sbin/\|^/lib' | sed -E "$merged" |
  sort -u >"$work/owned"
cat /var/lib/dpkg/info/*.list | sed -E "$merged" | sort -u >"$work/owned-by-any"
find /usr -xdev -printf '%y %p\n' >"$work/on-disk"
awk '$1 == "l" { print substr($0, 3) }' "$work/on-disk" | sort |
  comm -23 - "$work/owned-by-any" >"$work/links"
xargs -r -d '\n' readlink -m -- <"$work/links" | paste "$work/links" - >"$work/link-targets"
# Kept: the owned files and those symlinks, and every directory that holds
# one or that an allowed package owns.
awk -v owned="$work/owned" -v links="$work/link-targets" '
  function keep_dirs(p) { while (p != "" && !(p in dir)) { dir[p] = 1; sub(/\/[^\/]*$/, "", p) } }
  BEGIN {
    while ((getline p < owned) > 0) visible[p] = 1
    FS = "\t"
    while ((getline < links) > 0) if ($2 in visible) visible[$1] = 1
    FS = " "
  }
  {
    type = substr($0, 1, 1); p = substr($0, 3)
    if (!(p in visible)) next
    if (type == "d") { keep_dirs(p); next }
    file[p] = 1; q = p; sub(/\/[^\/]*$/, "", q); keep_dirs(q)
  }
  END {
    for (p in dir) print p > "/dev/stderr"
    for (p in file) print p
  }' "$work/on-disk" >"$work/files" 2>"$work/dirs"

# The view: the kept files hard-linked into a tree of their own (copied
# where /usr is on another file system), mounted read-only over /usr.
stage=$work/stage
sed "s#^#$stage#" "$work/dirs" | xargs -r -d '\n' mkdir -p
link=-l
ln /usr/bin/env "$stage/link-test" 2>/dev/null || link=
rm -f "$stage/link-test"
xargs -r -d '\n' cp -a $link --parents -t "$stage" <"$work/files"
echo "==> ${#allowed[@]} of ${#installed[@]} installed packages in view:" \
  "$(wc -l <"$work/files") files under /usr"

mkdir -p "$work/home"
status=0
env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/home" \
    TERM="${TERM:-dumb}" CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
    unshare -m --propagation private bash "$0" --inside "$stage" "$work" || status=$?

echo "==> skipped where their tools are missing:"
awk '/tests did not run:/ { on = 1; next } on && /\(Skipped\)/ { print } on && !/^[ \t]/ { on = 0 }' \
  "$work/suite.log" 2>/dev/null || true
if [[ -s $work/reasons ]]; then
  echo "==> what they lack, by test number:"
  cat "$work/reasons"
fi
if ((status != 0)); then
  echo "==> FAILED on a fresh machine (status $status)"
  exit 1
fi
grep -m1 'tests passed' "$work/suite.log"
