#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page's speed against the native codec's, side by side on this
# machine (web/test/speed.mjs), written into doc/web.md. Timed figures: CI
# does not run this. Needs the web build, a bench build with Google
# Benchmark, chromium and playwright-core (npm ci in web/).
#   scripts/web-speed.sh [build/web] [build/bench]
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build/web} bench=${2:-build/bench}
figures=$(MIVO_SITE=$web/site MIVO_BENCH=$bench/bench/mivo_bench node web/test/speed.mjs)
echo "$figures"
MIVO_DOC_CHECK= scripts/doc-block.sh doc/web.md web-speed <<<"$figures"
