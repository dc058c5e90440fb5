#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one of the web tests (web/test/WHAT.test.mjs) against the page and
# package in WEB_BUILD and the native tool; exits 77 (skipped) where node,
# npm, chromium or playwright-core is missing, or the site was not built
# for want of emscripten.
#   run.sh WHAT WEB_BUILD TOOL SCREENSHOT
set -euo pipefail
what=$1 build=$2
web=$(cd "$(dirname "$0")/../../web" && pwd)
skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v node >/dev/null || skip "Node.js is not installed"
[[ -f $build/package/index.js && -f $build/site/index.html ]] ||
  skip "no page was built (emscripten is missing)"
if [[ $what == install ]]; then
  command -v npm >/dev/null || skip "npm is not installed"
fi
if [[ $what == browser ]]; then
  command -v chromium >/dev/null || skip "chromium is not installed"
  [[ -d $web/node_modules/playwright-core ]] || skip "playwright-core is not installed (npm ci in web/)"
fi
export MIVO_TOOL=$3 MIVO_SITE=$build/site MIVO_PACKAGE=$build/package MIVO_SCREENSHOT=$4
exec node --test "$web/test/$what.test.mjs"
