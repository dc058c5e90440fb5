#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets mivo's version: project(VERSION) in CMakeLists.txt, which the build,
# the package, the man page and the Arduino library take, and the copies
# the registries read from the sources as they stand, library.json
# (PlatformIO) and idf_component.yml (ESP-IDF). A test holds the copies to
# project(VERSION).
#   scripts/set-version.sh 0.2.0
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# != 1)) || [[ ! $1 =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "usage: scripts/set-version.sh MAJOR.MINOR.PATCH" >&2
  exit 2
fi
version=$1
sed -i -E "/^project\(mivo$/,/\)/ s/^(  VERSION )[0-9.]+$/\1$version/" CMakeLists.txt
sed -i -E "s/^(  \"version\": \")[^\"]*(\",)$/\1$version\2/" library.json
sed -i -E "s/^(version: \")[^\"]*(\")$/\1$version\2/" idf_component.yml
grep -n "VERSION $version\$" CMakeLists.txt
grep -n "\"$version\"" library.json idf_component.yml
