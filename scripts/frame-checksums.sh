#!/bin/sh
# SPDX-License-Identifier: MIT
# The lines a player's firmware sends after each frame, for the frames
# mivo converted: "frame K HASH", HASH the FNV-1a of frame K's bytes in 8
# lower-case hex digits, for every frame of FRAMES (mivo --frames' NAME.dec,
# BYTES a frame), the whole animation PASSES times over.
#   scripts/frame-checksums.sh FRAMES BYTES PASSES
set -eu
od -An -v -tu1 -w1 "$1" | awk -v n="$2" -v passes="$3" '
  # Exclusive-or of two 32-bit values, in the floating point that awk has.
  function xor32(a, b,   r, bit) {
    r = 0; bit = 1
    while (a > 0 || b > 0) {
      if ((a % 2) != (b % 2)) r += bit
      a = int(a / 2); b = int(b / 2); bit *= 2
    }
    return r
  }
  # (h ^ b) * 16777619 modulo 2^32, with 16777619 = 2^24 + 403 so that no
  # product needs more than the 53 bits of a double.
  function fnv(h, b,   x) {
    x = xor32(h, b)
    return (x * 403 + (x % 256) * 16777216) % 4294967296
  }
  BEGIN { i = 0; k = 0 }
  {
    if (i % n == 0) h = 2166136261
    h = fnv(h, $1 + 0); i++
    if (i % n == 0) { line[k] = sprintf("frame %d %08x", k, h); k++ }
  }
  END { for (p = 0; p < passes; p++) for (j = 0; j < k; j++) print line[j] }'
