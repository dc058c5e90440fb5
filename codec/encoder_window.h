/* SPDX-License-Identifier: MIT */
/* Private to the encoder steps: their window, the lookahead and history
 * backwards (codec_state.h), searched and shifted. */
#ifndef MIVO_ENCODER_WINDOW_H
#define MIVO_ENCODER_WINDOW_H

#include "encoder_rule.h"

#if MIVO_WINDOW_WORDS
/* choose_code(best, window + 7, -1, filled, lookahead), a word of the
 * history at a time. The history's sixteen bytes are four words, word j
 * holding distances 4j + 1 (low byte) to 4j + 4; one XOR with the next
 * byte finds every distance whose first byte matches, so on most data
 * only a few distances are compared further, byte by byte. Distances go
 * from the oldest down and only a strictly longer match replaces the one
 * found, so the oldest wins a tie; the search ends once nothing can be
 * longer. */
MIVO_INLINE uint32_t mivo_search_window(int best, const uint8_t* window, int filled,
                                        int lookahead) {
  const uint8_t* const p = window + 7;
  const uint32_t next = p[0] * 0x01010101u;
  const int history = filled - lookahead;
  const int oldest = best != 0 ? (history < 16 ? history : 16) : filled - 8;
  const int longest = best != 0 || lookahead < oldest ? lookahead : oldest;
  int length = 0;
  int distance = 0;
  /* Word j covers window[8 + 4j..11 + 4j]; the oldest comes first. */
  const uint8_t* word = window + 20;
  int top;
  for (top = 16; top > 0 && oldest > 0; top -= 4, word -= 4) {
    uint32_t hits;
    int d;
    if (best == 0 && top <= length) {
      break;
    }
    if (top - 3 > oldest) {
      continue;
    }
    hits = mivo_zero_bytes_exact(mivo_load_aligned32(word) ^ next);
    if (oldest < top) {
      hits &= 0x80808080u >> (8 * (top - oldest));
    }
    for (d = top; hits != 0; --d, hits <<= 8) {
      int limit;
      int m = 1;
      if ((hits & 0x80000000u) == 0) {
        continue;
      }
      limit = best != 0 || d > longest ? longest : d;
      while (m < limit && p[-m] == p[d - m]) {
        ++m;
      }
      if (m > length) {
        length = m;
        distance = d;
        if (m == longest) {
          return MIVO_MATCH_CODE(distance, length);
        }
      }
    }
  }
  return length == 0 ? MIVO_LITERAL_CODE(p[0]) : MIVO_MATCH_CODE(distance, length);
}

/* Moves the window up by `run` bytes: whole words first, then a byte at a
 * time, since one byte, after a literal or a one-byte match, is by far the
 * commonest move. */
MIVO_INLINE void mivo_shift_window(uint8_t* w, unsigned run) {
  const unsigned skip = run & 12; /* 0, 4 or 8 bytes */
  unsigned bytes;
  if (skip != 0) {
    uint8_t* to = w + 20;
    unsigned n;
    for (n = 6 - (skip >> 2); n > 0; --n, to -= 4) {
      mivo_store_aligned32(to, mivo_load_aligned32(to - skip));
    }
  }
  for (bytes = run & 3; bytes != 0; --bytes) {
    uint32_t below = mivo_load_aligned32(w);
    uint8_t* to;
    mivo_store_aligned32(w, below << 8);
    for (to = w + 4; to != w + 24; to += 4) {
      const uint32_t word = mivo_load_aligned32(to);
      mivo_store_aligned32(to, word << 8 | below >> 24);
      below = word;
    }
  }
}
#else
/* The same a byte at a time. */
MIVO_INLINE void mivo_shift_window(uint8_t* w, unsigned run) {
  unsigned i;
  for (i = 24; --i >= run;) {
    w[i] = w[i - run];
  }
}
#endif

#endif
