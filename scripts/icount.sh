#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts of the codec on an emulated Cortex-M3 (qemu-system-arm
# mps2-an385): builds the host programs it needs in a test build, runs the
# benchmark, prints its tables and fails when a goal is missed.
#   scripts/icount.sh [build-dir]
# The build folder defaults to build/test, configured by the test preset if
# it is new; another one must be configured already.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
if [[ $build == build/test && ! -f $build/CMakeCache.txt ]]; then
  cmake --preset test
fi
cmake --build "$build" --target icount
