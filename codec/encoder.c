/* SPDX-License-Identifier: MIT */
#include "encoder.h"

// Each encoder is the one step below with its search rule fixed; forcing
// the step and its parts inline gives each rule a copy of its own with the
// rule folded in, as a compiler tuned for size would not do by itself.
#if defined(__GNUC__)
#define MIVO_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define MIVO_ALWAYS_INLINE inline
#endif

/* The code for a choice of match: a literal for length 0. */
typedef struct Code {
  uint32_t bits;
  unsigned width;
  int run; /* bytes covered */
} Code;

// How far a search may reach: the oldest distance and the longest length.
// The default rule examines filled - 8 distances and never lets a match run
// into the bytes it covers; the smallest streams need every byte already
// encoded (filled less the valid lookahead, at most 16) and any length the
// lookahead holds. Zero or less for either means a literal. `best` is a
// constant wherever this is inlined, so each encoder gets its own rule.
static MIVO_ALWAYS_INLINE void bounds(int best, int filled, int mark, int* oldest, int* longest) {
  const int lookahead = 8 - mark;
  if (best) {
    const int history = filled - lookahead;
    *oldest = history < 16 ? history : 16;
    *longest = lookahead;
  } else {
    *oldest = filled - 8;
    *longest = lookahead < *oldest ? lookahead : *oldest;
  }
}

// Four window bytes as a little-endian word, and back: byte j of the word
// is p[j]. Every word used starts at a multiple of four in the window,
// which is 4-aligned in the record, so a fixed-size memcpy is one load or
// store even on a core without unaligned access; other compilers get the
// word built from bytes.
static inline uint32_t load_word(const uint8_t* p) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t w;
  __builtin_memcpy(&w, __builtin_assume_aligned(p, 4), sizeof w);
  return w;
#else
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
#endif
}

static inline void store_word(uint8_t* p, uint32_t w) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  __builtin_memcpy(__builtin_assume_aligned(p, 4), &w, sizeof w);
#else
  p[0] = (uint8_t)w;
  p[1] = (uint8_t)(w >> 8);
  p[2] = (uint8_t)(w >> 16);
  p[3] = (uint8_t)(w >> 24);
#endif
}

// 0x80 in every byte of x that is zero, and nothing else. Exact: no borrow
// or carry crosses from one byte into the next.
static inline uint32_t zero_bytes(uint32_t x) {
  return ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x) & 0x80808080u;
}

// The longest length m <= longest for which some distance d <= oldest
// matches, and the largest such d on a tie (in *distance); length 0 when
// none does. The
// default rule also needs m <= d. Needs 1 <= longest and 1 <= oldest <= 16.
//
// The history's sixteen bytes are four words, word j holding distances
// 4j + 1 (low byte) to 4j + 4; one XOR with the next byte finds every
// distance whose first byte matches, so on most data only a few distances
// are compared further, byte by byte from the front of the lookahead:
// P[i] = window[7 - i] against window[7 - i + d], which is the history
// byte H(d - i) while i < d and, after that, the lookahead byte P[i - d]
// that a match running into what it repeats has just produced. Distances
// go from the oldest down and only a strictly longer match replaces the
// one found, so the oldest wins a tie; the search ends once nothing can be
// longer.
static MIVO_ALWAYS_INLINE int search(int best, const uint8_t* window, int oldest, int longest,
                                     int* distance) {
  const uint8_t* const p = window + 7;
  const uint32_t next = p[0] * 0x01010101u;
  int length = 0;
  // Word j covers window[8 + 4j..11 + 4j]; the oldest comes first.
  const uint8_t* word = window + 20;
  int top;
  for (top = 16; top > 0; top -= 4, word -= 4) {
    uint32_t hits;
    int d;
    // By the default rule a distance allows at most as many bytes, so no
    // distance at or below the length found can beat it.
    if (!best && top <= length) {
      break;
    }
    if (top - 3 > oldest) {
      continue;
    }
    hits = zero_bytes(load_word(word) ^ next);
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
        *distance = d;
        if (m == longest) {
          return length;
        }
      }
    }
  }
  return length;
}

// Picks the code for the front of the lookahead, then moves the window up
// by the `run` bytes it covers: they go from the top of the lookahead to
// the front of the history, the oldest history bytes drop out, and the low
// `run` slots keep their stale values until the bytes owed overwrite them.
static MIVO_ALWAYS_INLINE void code_and_shift(int best, uint8_t* w, int filled, int mark,
                                              Code* code) {
  int oldest;
  int longest;
  int length = 0;
  int distance = 0;
  int skip;
  int bytes;
  bounds(best, filled, mark, &oldest, &longest);
  if (longest > 0 && oldest > 0) {
    length = search(best, w, oldest, longest, &distance);
  }
  if (length == 0) {
    code->bits = (uint32_t)w[7] << 1;
    code->width = CODEC_LITERAL_BITS;
    code->run = 1;
  } else {
    code->bits = (uint32_t)(1 + 2 * (distance - 1) + 32 * (length - 1));
    code->width = CODEC_MATCH_BITS;
    code->run = length;
  }
  // Whole words first, then a byte at a time: one byte, after a literal or
  // a one-byte match, is by far the commonest move.
  skip = code->run & 12; /* 0, 4 or 8 bytes */
  if (skip != 0) {
    uint8_t* to = w + 20;
    int n;
    for (n = 6 - (skip >> 2); n > 0; --n, to -= 4) {
      store_word(to, load_word(to - skip));
    }
  }
  for (bytes = code->run & 3; bytes != 0; --bytes) {
    uint32_t below = load_word(w);
    int at;
    store_word(w, below << 8);
    for (at = 4; at != 24; at += 4) {
      const uint32_t word = load_word(w + at);
      store_word(w + at, word << 8 | below >> 24);
      below = word;
    }
  }
}

// The step of either encoder. Fields live in locals for the whole call and
// go back to the record at the end: a store through a byte pointer (the
// output) could alias any field, and would otherwise force every field to
// be reloaded. Each field that indexes or shifts is clamped to its range
// first, so that a record of arbitrary bytes stays inside the window.
//
// The bits not yet handed over live in `code_bits`, lowest first: the
// complete byte held for the caller (when out_pos is 1), then the `out_bit`
// bits of the byte being filled, then the `code_len` bits of the code not
// yet placed. The caller's output byte is only ever written, when a byte
// is handed over, so each call depends on nothing but the record and the
// input.
static MIVO_ALWAYS_INLINE CodecResult encode(int best, CodecState* s, uint8_t* out,
                                             const uint8_t* in, uint32_t len, int32_t* counter) {
  // `filled` and `mark` change at most once per input byte and stay in the
  // record, which leaves registers for the rest on small cores.
  // Out-of-range values are only ever stray ones, so the record is written
  // only then.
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
      Code code;
      // Refill the lookahead slots the last code freed, the first byte owed
      // in the highest one. At the end of input the bytes owed never come:
      // their slots stay empty and `mark` counts them.
      if (run == 1 && in_pos < len) {
        // After a literal or a one-byte match, the commonest case: one byte
        // into the lowest slot.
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
        // The stream's last byte, complete or partly filled with zero
        // bits, stays with the caller.
        if (out_pos != 0 || out_bit != 0) {
          out[0] = (uint8_t)code_bits;
        }
        result = CODEC_DONE;
        break;
      }
      code_and_shift(best, s->window, s->filled, s->mark, &code);
      code_bits |= code.bits << (8 * out_pos + out_bit);
      code_len = code.width;
      run = code.run;
    }

    // Place the code's bits. A byte completed here stays in the record
    // until the next bit needs room, so CODEC_OUTPUT_FULL only ever hands
    // over complete bytes.
    if (out_pos != 0) {
      out[0] = (uint8_t)code_bits;
      code_bits >>= 8;
      out_pos = 0;
      result = CODEC_OUTPUT_FULL;
      break;
    }
    if (out_bit == 0 && counter != 0) {
      // A new byte begins. The caller reads the counter only once the step
      // has returned, so it can be counted at once.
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

CodecResult encode_step(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter) {
  return encode(0, s, out, in, len, counter);
}

CodecResult encode_step_best(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                             int32_t* counter) {
  return encode(1, s, out, in, len, counter);
}

// The buffer calls, for now on the step itself: a byte at a time into the
// caller's buffer, which has room whenever a step is called, so that the
// byte a step holds at CODEC_DONE always fits.
static MIVO_ALWAYS_INLINE CodecResult encode_buffer_with(int best, CodecState* s, uint8_t* out,
                                                         uint32_t out_cap, const uint8_t* in,
                                                         uint32_t len, uint32_t* written) {
  uint32_t n = 0;
  CodecResult r;
  for (;;) {
    uint8_t byte = 0;
    r = encode(best, s, &byte, in, len, 0);
    if (r == CODEC_OUTPUT_FULL) {
      out[n++] = byte;
      if (n == out_cap) {
        break;
      }
    } else {
      if (r == CODEC_DONE && s->filled > 0) {
        out[n++] = byte;
      }
      break;
    }
  }
  *written = n;
  return r;
}

CodecResult encode_buffer(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                          uint32_t len, uint32_t* written) {
  return encode_buffer_with(0, s, out, out_cap, in, len, written);
}

CodecResult encode_buffer_best(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                               uint32_t len, uint32_t* written) {
  return encode_buffer_with(1, s, out, out_cap, in, len, written);
}

static MIVO_ALWAYS_INLINE uint32_t encode_whole(int best, const uint8_t* in, uint32_t in_len,
                                                uint8_t* out, uint32_t out_cap) {
  CodecState s;
  uint8_t* const raw = (uint8_t*)&s;
  uint32_t n = 0;
  unsigned i;
  if (in_len > MIVO_ENCODE_MAX_INPUT) {
    return 0;
  }
  for (i = 0; i < sizeof s; ++i) {
    raw[i] = 0;
  }
  for (;;) {
    uint8_t byte = 0;
    const CodecResult r = encode(best, &s, &byte, in, in_len, 0);
    if (r == CODEC_NEED_INPUT) {
      in_len = 0;
      continue;
    }
    if (r == CODEC_DONE && s.filled <= 0) {
      return n;
    }
    if (n < out_cap) {
      out[n] = byte;
    }
    ++n;
    if (r == CODEC_DONE) {
      return n;
    }
  }
}

uint32_t mivo_encode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return encode_whole(0, in, in_len, out, out_cap);
}

uint32_t mivo_encode_best(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return encode_whole(1, in, in_len, out, out_cap);
}
