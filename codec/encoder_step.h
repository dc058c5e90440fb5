/* SPDX-License-Identifier: MIT */
/* Private to encode_step and mivo_encode_step_best: the step of either
 * rule. */
#ifndef MIVO_ENCODER_STEP_H
#define MIVO_ENCODER_STEP_H

#include "encoder.h"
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
  const int oldest = best ? (history < 16 ? history : 16) : filled - 8;
  const int longest = best || lookahead < oldest ? lookahead : oldest;
  int length = 0;
  int distance = 0;
  /* Word j covers window[8 + 4j..11 + 4j]; the oldest comes first. */
  const uint8_t* word = window + 20;
  int top;
  for (top = 16; top > 0 && oldest > 0; top -= 4, word -= 4) {
    uint32_t hits;
    int d;
    if (!best && top <= length) {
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
      limit = best || d > longest ? longest : d;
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

/* Fields live in locals for the whole call and go back to the record at
 * the end: a store through a byte pointer (the output) could alias any
 * field, and would otherwise force every field to be reloaded. Each field
 * that indexes or shifts is clamped to its range first, so that a record
 * of arbitrary bytes stays inside the window.
 *
 * The bits not yet handed over live in `code_bits`, lowest first: the
 * complete byte held for the caller (when out_pos is 1), then the
 * `out_bit` bits of the byte being filled, then the `code_len` bits of the
 * code not yet placed. The caller's output byte is only ever written when
 * a byte is handed over, so each call depends on nothing but the record
 * and the input. */
MIVO_INLINE CodecResult mivo_encode_steps(int best, CodecState* s, uint8_t* out, const uint8_t* in,
                                          uint32_t len, int32_t* counter) {
  /* `filled` and `mark` change at most once per input byte and stay in the
   * record, which leaves registers for the rest on small cores.
   * Out-of-range values are only ever stray ones, so the record is written
   * only then. */
  int32_t run = s->filled <= 0 ? 8 : s->run;
  uint32_t code_bits = s->code_bits;
  unsigned code_len = s->code_len;
  uint32_t in_pos = s->in_pos;
  unsigned out_pos = s->out_pos != 0 ? 1u : 0u;
  unsigned out_bit = s->out_bit & 7u;
  CodecResult result;
  if ((uint32_t)s->filled > 24) {
    s->filled = s->filled < 0 ? 0 : 24;
  }
  if ((uint32_t)run > 8) {
    run = 8;
  }
  if (s->mark > 8) {
    s->mark = 8;
  }

  for (;;) {
    unsigned room;
    if (code_len == 0) {
      uint32_t code;
      /* Refill the lookahead slots the last code freed, the first byte owed
       * in the highest one. At the end of input the bytes owed never come:
       * their slots stay empty and `mark` counts them. */
      if (run == 1 && in_pos < len) {
        /* After a literal or a one-byte match, the commonest case: one byte
         * into the lowest slot. */
        s->window[0] = in[in_pos++];
        run = 0;
        s->filled += s->filled < 24 ? 1 : 0;
      } else if (len == 0) {
        s->mark = (uint8_t)(s->mark + run);
        run = 0;
      } else {
        while (run != 0 && in_pos < len) {
          --run;
          s->window[run] = in[in_pos++];
          s->filled += s->filled < 24 ? 1 : 0;
        }
        if (run != 0) {
          result = CODEC_NEED_INPUT;
          break;
        }
      }
      if (s->mark >= 8) {
        /* The stream's last byte, complete or partly filled with zero
         * bits, stays with the caller. */
        if (out_pos != 0 || out_bit != 0) {
          out[0] = (uint8_t)code_bits;
        }
        result = CODEC_DONE;
        break;
      }
#if MIVO_WINDOW_WORDS
      code = mivo_search_window(best, s->window, (int)s->filled, 8 - s->mark);
#else
      code = choose_code(best, s->window + 7, -1, (int)s->filled, 8 - s->mark);
#endif
      code_bits |= code << (8 * out_pos + out_bit);
      code_len = MIVO_CODE_WIDTH(code);
      run = (int32_t)MIVO_CODE_RUN(code);
      /* The covered bytes go from the top of the lookahead to the front of
       * the history and the oldest history bytes drop out; the low `run`
       * slots keep their stale values until the bytes owed overwrite
       * them. */
      mivo_shift_window(s->window, (unsigned)run);
    }

    /* Place the code's bits. A byte completed here stays in the record
     * until the next bit needs room, so CODEC_OUTPUT_FULL only ever hands
     * over complete bytes. */
    if (out_pos != 0) {
      out[0] = (uint8_t)code_bits;
      code_bits >>= 8;
      out_pos = 0;
      result = CODEC_OUTPUT_FULL;
      break;
    }
    if (out_bit == 0 && counter != 0) {
      /* A new byte begins. The caller reads the counter only once the step
       * has returned, so it can be counted at once. */
      ++*counter;
    }
    room = 8 - out_bit;
    if (code_len >= room) {
      code_len -= room;
      out_bit = 0;
      out_pos = 1;
    } else {
      out_bit += code_len;
      code_len = 0;
    }
  }

  if (result == CODEC_NEED_INPUT) {
    in_pos = 0;
  }
  s->run = run;
  s->code_bits = code_bits;
  s->code_len = (uint8_t)code_len;
  s->in_pos = in_pos;
  s->out_pos = out_pos;
  s->out_bit = (uint8_t)out_bit;
  s->produced = 0;
  return result;
}

#endif
