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
static MIVO_ALWAYS_INLINE uint32_t load_word(const uint8_t* p) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t w;
  __builtin_memcpy(&w, __builtin_assume_aligned(p, 4), sizeof w);
  return w;
#else
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
#endif
}

static MIVO_ALWAYS_INLINE void store_word(uint8_t* p, uint32_t w) {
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
static MIVO_ALWAYS_INLINE uint32_t zero_bytes(uint32_t x) {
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
    uint8_t* to;
    store_word(w, below << 8);
    for (to = w + 4; to != w + 24; to += 4) {
      const uint32_t word = load_word(to);
      store_word(to, word << 8 | below >> 24);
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

// The buffer calls. With the input in memory a position's history is
// simply the 16 bytes before it and its lookahead the 8 from it on, so the
// search reads them where they lie and nothing is shifted: that is the
// fast path, taken wherever all 24 bytes are in one piece of input and the
// output has room for 3 bytes. The few positions elsewhere (the first 16
// of a stream or piece, the last of the input, those with less room for
// output) take the careful path, which reads a copy in the record's window
// (or, in the one-shot calls, the input itself within its bounds).
//
// Output bits wait in a word, lowest first, until they make bytes: the
// fast path lets up to 15 wait and writes them two bytes at a time, the
// careful path writes every whole byte at once, as far as there is room.

// The choice of `search` within bounds: distances up to `oldest`, lengths
// up to `longest`, reading only c[-oldest..longest); zero or less for
// either means a literal. Returns the code itself: its bit 0 tells a match
// (8 bits, covering (code >> 5) + 1 bytes) from a literal (9 bits, 1 byte).
static uint32_t choose_bounded(int best, const uint8_t* c, int oldest, int longest) {
  int length = 0;
  int distance = 0;
  int d;
  for (d = oldest; d > 0; --d) {
    const int limit = best || d > longest ? longest : d;
    int m = 0;
    if (!best && d <= length) {
      break;
    }
    while (m < limit && c[m] == c[m - d]) {
      ++m;
    }
    if (m > length) {
      length = m;
      distance = d;
      if (m == longest) {
        break;
      }
    }
  }
  return length == 0 ? (uint32_t)c[0] << 1 : (uint32_t)(2 * distance + 32 * length - 33);
}

// Cores that load a word from any address in one instruction and count
// trailing zeros in one or two (Cortex-M3 and up, x86-64, AArch64, and
// WebAssembly) search
// the history a word at a time, the loop unrolled. Elsewhere (Cortex-M0,
// AVR, most RISC-V cores) a word would be built from bytes: there the
// bounded search a byte at a time serves every position, the smaller code.
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) ||                         \
     defined(__ARM_FEATURE_UNALIGNED) || defined(__wasm__))
#define MIVO_WORD_SEARCH 1
#else
#define MIVO_WORD_SEARCH 0
#endif

#if MIVO_WORD_SEARCH
// The input's four bytes from p as a little-endian word, at any alignment.
static MIVO_ALWAYS_INLINE uint32_t load_le32(const uint8_t* p) {
  uint32_t w;
  __builtin_memcpy(&w, p, sizeof w);
  return w;
}

// The index of the lowest byte of x that holds a set bit (x not 0).
static MIVO_ALWAYS_INLINE int lowest_byte(uint32_t x) { return __builtin_ctz(x) >> 3; }

#if defined(__SSE2__) || defined(__wasm_simd128__)
// x86-64, and WebAssembly with its SIMD, compare all sixteen history bytes
// at once: bit i of each mask is distance 16 - i, so the lowest bit is the
// oldest.
#if defined(__SSE2__)
typedef char MivoBytes16 __attribute__((vector_size(16)));
#else
typedef signed char MivoBytes16 __attribute__((vector_size(16)));
#endif

static MIVO_ALWAYS_INLINE unsigned equal_bytes(const uint8_t* p, uint8_t byte) {
  MivoBytes16 v;
  __builtin_memcpy(&v, p, sizeof v);
#if defined(__SSE2__)
  return (unsigned)__builtin_ia32_pmovmskb128(v == (char)byte);
#else
  return (unsigned)__builtin_wasm_bitmask_i8x16(v == (signed char)byte);
#endif
}

// The choice at c as below, from the two masks of the bytes equal to the
// next one and of those where the byte after matches too.
static MIVO_ALWAYS_INLINE int search_full(int best, const uint8_t* c, int* distance) {
  const unsigned one = equal_bytes(c - 16, c[0]);
  unsigned two;
  int length;
  if (one == 0) {
    return 0;
  }
  length = 1;
  *distance = 16 - __builtin_ctz(one);
  // Distance 1 allows one byte only by the default rule.
  two = one & equal_bytes(c - 15, c[1]) & (best ? 0xFFFFu : 0x7FFFu);
  while (two != 0) {
    const int d = 16 - __builtin_ctz(two);
    const int limit = best || d > CODEC_MAX_LENGTH ? CODEC_MAX_LENGTH : d;
    const uint32_t front = load_le32(c) ^ load_le32(c - d);
    const uint32_t back = load_le32(c + 4) ^ load_le32(c + 4 - d);
    int m = front != 0 ? lowest_byte(front) : back != 0 ? 4 + lowest_byte(back) : 8;
    if (!best && d <= length) {
      break;
    }
    if (m > limit) {
      m = limit;
    }
    if (m > length) {
      length = m;
      *distance = d;
      if (m == CODEC_MAX_LENGTH) {
        break;
      }
    }
    two &= two - 1;
  }
  return length;
}
#else
// Whether any byte of x is zero. Its flags are exact up to the lowest one
// (a borrow only runs upwards, from a zero byte), so the lowest flag names
// the lowest zero byte.
static MIVO_ALWAYS_INLINE uint32_t any_zero(uint32_t x) {
  return (x - 0x01010101u) & ~x & 0x80808080u;
}

// The matches of two bytes or more among the distances top down to
// top - 3 whose flags are set in `pairs`, against the choice so far, of
// `length` bytes at `distance`: the longest wins, then the oldest
// (`pairs` come oldest first). Each is compared four bytes at a time.
// Returns the choice as length * 32 + distance, which leaves the caller's
// locals in its registers.
static int follow_pairs(int best, const uint8_t* c, int top, uint32_t pairs, int length,
                        int distance) {
  do {
    const int d = top - lowest_byte(pairs);
    const int limit = best || d > CODEC_MAX_LENGTH ? CODEC_MAX_LENGTH : d;
    const uint32_t front = load_le32(c) ^ load_le32(c - d);
    const uint32_t back = load_le32(c + 4) ^ load_le32(c + 4 - d);
    int m = front != 0 ? lowest_byte(front) : back != 0 ? 4 + lowest_byte(back) : 8;
    if (m > limit) {
      m = limit;
    }
    if (m > length) {
      length = m;
      distance = d;
    }
    pairs &= pairs - 1;
  } while (pairs != 0 && length < CODEC_MAX_LENGTH);
  return length * 32 + distance;
}

// One word of the history in the search below: the distances top down to
// top - 3, c[-top..4 - top). A byte equal to the next one is a match of
// one byte, and the first one found is the oldest; only where a second
// byte matches too are the distances followed further.
static MIVO_ALWAYS_INLINE void search_word(int best, const uint8_t* c, int top, uint32_t next,
                                           int* length, int* distance) {
  const uint32_t x = load_le32(c - top) ^ next;
  if (any_zero(x) != 0) {
    const uint32_t both = x | (load_le32(c - top + 1) ^ c[1] * 0x01010101u);
    if (*length == 0) {
      *length = 1;
      *distance = top - lowest_byte(any_zero(x));
    }
    if (any_zero(both) != 0) {
      uint32_t pairs = zero_bytes(both);
      if (!best && top == 4) {
        // Distance 1 allows one byte only.
        pairs &= 0x00808080u;
      }
      if (pairs != 0) {
        const int choice = follow_pairs(best, c, top, pairs, *length, *distance);
        *length = choice >> 5;
        *distance = choice & 31;
      }
    }
  }
}

// The position at c with all of c[-16..8) in memory: every distance and
// the full lookahead may be examined; the longest match wins, then the
// oldest, as in `search`. Word k of the history, c[4k - 16..4k - 12),
// holds distances 16 - 4k (its low byte) down to 13 - 4k, so the words go
// oldest first and each word's distances from its low byte up. Most
// positions match nothing or one byte only, which the four word tests
// settle alone. By the default rule a distance allows at most as many
// bytes, so once a match is as long as a word's oldest distance, neither
// that word nor a younger one can beat it.
static MIVO_ALWAYS_INLINE int search_full(int best, const uint8_t* c, int* distance) {
  const uint32_t next = c[0] * 0x01010101u;
  int length = 0;
  int d = 0;
  int top;
#pragma GCC unroll 4
  for (top = 16; top > 0; top -= 4) {
    if (length == CODEC_MAX_LENGTH || (!best && top <= length)) {
      break;
    }
    search_word(best, c, top, next, &length, &d);
  }
  *distance = d;
  return length;
}
#endif
#endif

// The choice at c with all of c[-16..8) in memory.
static MIVO_ALWAYS_INLINE int search_fast(int best, const uint8_t* c, int* distance) {
#if MIVO_WORD_SEARCH
  return search_full(best, c, distance);
#else
  const uint32_t code = choose_bounded(best, c, CODEC_MAX_DISTANCE, CODEC_MAX_LENGTH);
  *distance = (int)((code >> 1) & 15) + 1;
  return (code & 1) != 0 ? (int)(code >> 5) + 1 : 0;
#endif
}

// Two bytes from the low half of w, the lowest first, at any alignment.
static MIVO_ALWAYS_INLINE void store_le16(uint8_t* p, uint32_t w) {
#if MIVO_WORD_SEARCH
  const uint16_t h = (uint16_t)w;
  __builtin_memcpy(p, &h, sizeof h);
#else
  p[0] = (uint8_t)w;
  p[1] = (uint8_t)(w >> 8);
#endif
}

// The fast path: encodes the positions from *at while they are at most
// `last` (so that the lookahead is in memory; the history must be too)
// and while the output surely has room: a code adds at most 9 bits, so
// r - r / 8 codes with r = room - 2 never fill it, which leaves one test
// per code. *bits holds the *count bits not yet written, at most 15; they
// go out two bytes at a time. Needs room for 3 bytes to make progress.
static MIVO_ALWAYS_INLINE void run_with(int best, const uint8_t** at, const uint8_t* last,
                                        uint8_t** out, const uint8_t* oend, uint32_t* bits,
                                        unsigned* count) {
  const uint8_t* c = *at;
  uint8_t* o = *out;
  uint32_t acc = *bits;
  unsigned n = *count;
  const uint32_t r = (uint32_t)(oend - o) - 2;
  const uint32_t codes = r - (r >> 3);
  if ((uint32_t)(last - c) >= codes) {
    last = c + codes - 1;
  }
  while (c <= last) {
    int distance = 0;
    const int length = search_fast(best, c, &distance);
    if (length == 0) {
      acc |= (uint32_t)c[0] << (n + 1);
      n += CODEC_LITERAL_BITS;
      ++c;
    } else {
      acc |= (uint32_t)(2 * distance + 32 * length - 33) << n;
      n += CODEC_MATCH_BITS;
      c += length;
    }
    if (n >= 16) {
      store_le16(o, acc);
      o += 2;
      acc >>= 16;
      n -= 16;
    }
  }
  *at = c;
  *out = o;
  *bits = acc;
  *count = n;
}

// Where the word search runs, it needs every register the fast loop can
// have, so the loop is a function of its own, one for each rule and shared
// by its calls; elsewhere it is part of each call, which keeps the stack
// of a small core shallow (one frame, not two).
#if MIVO_WORD_SEARCH
static void run_default(const uint8_t** at, const uint8_t* last, uint8_t** out, const uint8_t* oend,
                        uint32_t* bits, unsigned* count) {
  run_with(0, at, last, out, oend, bits, count);
}

static void run_best(const uint8_t** at, const uint8_t* last, uint8_t** out, const uint8_t* oend,
                     uint32_t* bits, unsigned* count) {
  run_with(1, at, last, out, oend, bits, count);
}
#endif

static MIVO_ALWAYS_INLINE void run_fast(int best, const uint8_t** at, const uint8_t* last,
                                        uint8_t** out, const uint8_t* oend, uint32_t* bits,
                                        unsigned* count) {
#if MIVO_WORD_SEARCH
  if (best) {
    run_best(at, last, out, oend, bits, count);
  } else {
    run_default(at, last, out, oend, bits, count);
  }
#else
  run_with(best, at, last, out, oend, bits, count);
#endif
}

// The resumable calls. The record, in their meaning of its fields:
//   window[0..16)       the 16 bytes before the position to encode, the
//                       byte one back at window[15];
//   window[16..16+mark) its lookahead, the next byte at window[16];
//   filled              bytes taken into the window, held at 24;
//   in_pos              bytes taken from the current piece;
//   code_bits/code_len  the bits not yet written, lowest first.
// The window is only kept while the position's history or lookahead lies
// outside the current piece; once mark is 8 and 24 bytes of the piece
// have been taken, all of them are in the piece and the fast path reads
// them there, refilling the window only when it leaves.
static MIVO_ALWAYS_INLINE CodecResult encode_pieces(int best, CodecState* s, uint8_t* out,
                                                    uint32_t out_cap, const uint8_t* in,
                                                    uint32_t len, uint32_t* written) {
  uint8_t* const w = s->window;
  uint8_t* o = out;
  uint8_t* const oend = out + out_cap;
  uint32_t acc = s->code_bits;
  unsigned nbits = s->code_len < 16 ? s->code_len : 16u;
  unsigned mark = s->mark < 8 ? s->mark : 8u;
  uint32_t pos = s->in_pos < len ? s->in_pos : len;
  int filled = s->filled;
  CodecResult result;
  if ((uint32_t)filled > 24) {
    filled = filled < 0 ? 0 : 24;
  }

  for (;;) {
    int oldest;
    int longest;
    int covered;
    uint32_t code;
    unsigned i;
    // Complete bytes go out first; a code is only added to fewer than 8.
    while (nbits >= 8) {
      if (o == oend) {
        result = CODEC_OUTPUT_FULL;
        goto save;
      }
      *o++ = (uint8_t)acc;
      acc >>= 8;
      nbits -= 8;
    }
    while (mark < 8 && pos < len) {
      w[16 + mark++] = in[pos++];
      filled += filled < 24 ? 1 : 0;
    }
    if (mark == 8 && pos >= 24) {
      // History and lookahead all in this piece.
      const int room = oend - o >= 3;
      if (room) {
        const uint8_t* c = in + pos - 8;
        run_fast(best, &c, in + len - 8, &o, oend, &acc, &nbits);
        pos = (uint32_t)(c - in) + 8;
        if (pos > len) {
          mark = (unsigned)(8 - (pos - len));
          pos = len;
        }
      }
      // Into the window for the careful path, or to wait for more input.
      for (i = 0; i < 16 + mark; ++i) {
        w[i] = in[pos - mark - 16 + i];
      }
      filled = 24;
      if (room) {
        continue;
      }
    }
    if (mark < 8 && len != 0) {
      result = CODEC_NEED_INPUT;
      pos = 0;
      break;
    }
    if (mark == 0) {
      // The input has ended and every byte is encoded: the last bits,
      // with zero bits after them, make the final byte.
      if (nbits != 0) {
        if (o == oend) {
          result = CODEC_OUTPUT_FULL;
          break;
        }
        *o++ = (uint8_t)acc;
        acc = 0;
        nbits = 0;
      }
      result = CODEC_DONE;
      break;
    }
    bounds(best, filled, (int)(8 - mark), &oldest, &longest);
    code = choose_bounded(best, w + 16, oldest, longest);
    covered = (code & 1) != 0 ? (int)(code >> 5) + 1 : 1;
    acc |= code << nbits;
    nbits += CODEC_LITERAL_BITS - (code & 1);
    mark -= (unsigned)covered;
    for (i = 0; i < 16 + mark; ++i) {
      w[i] = w[i + (unsigned)covered];
    }
  }
save:
  s->code_bits = acc;
  s->code_len = (uint8_t)nbits;
  s->mark = (uint8_t)mark;
  s->in_pos = pos;
  s->filled = filled;
  *written = (uint32_t)(o - out);
  return result;
}

CodecResult encode_buffer(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                          uint32_t len, uint32_t* written) {
  return encode_pieces(0, s, out, out_cap, in, len, written);
}

CodecResult encode_buffer_best(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                               uint32_t len, uint32_t* written) {
  return encode_pieces(1, s, out, out_cap, in, len, written);
}

// The one-shot calls: the careful path reads the input itself, within the
// bounds of its position. Once the caller's buffer is full the rest of the
// stream is only counted, written into a scratch buffer over and over.
#define MIVO_SCRATCH 4

static MIVO_ALWAYS_INLINE uint32_t encode_whole(int best, const uint8_t* in, uint32_t n,
                                                uint8_t* out, uint32_t out_cap) {
  uint8_t scratch[MIVO_SCRATCH];
  const uint8_t* c = in;
  const uint8_t* end;
  uint8_t* start = scratch; /* the buffer o writes into */
  uint8_t* o = scratch;
  uint8_t* oend = scratch + MIVO_SCRATCH;
  uint32_t base = 0; /* bytes of the stream neither before o nor in [start, o) */
  uint32_t acc = 0;
  unsigned nbits = 0;
  if (n == 0 || n > MIVO_ENCODE_MAX_INPUT) {
    return 0;
  }
  end = in + n;
  if (out_cap != 0) {
    start = o = out;
    oend = out + out_cap;
  }
  while (c != end) {
    uint32_t code;
    if (oend - o < 3 && (start == scratch || o == oend)) {
      base += (uint32_t)(o - start);
      start = o = scratch;
      oend = scratch + MIVO_SCRATCH;
    }
    if (c - in >= 16 && end - c >= 8 && oend - o >= 3) {
      run_fast(best, &c, end - 8, &o, oend, &acc, &nbits);
      continue;
    }
    {
      const uint32_t done = (uint32_t)(c - in);
      const uint32_t left = (uint32_t)(end - c);
      const int lookahead = left < 8 ? (int)left : 8;
      int oldest;
      int longest;
      bounds(best, done + (uint32_t)lookahead < 24 ? (int)done + lookahead : 24, 8 - lookahead,
             &oldest, &longest);
      code = choose_bounded(best, c, oldest, longest);
    }
    c += (code & 1) != 0 ? (code >> 5) + 1 : 1;
    acc |= code << nbits;
    nbits += CODEC_LITERAL_BITS - (code & 1);
    while (nbits >= 8) {
      if (o != oend) {
        *o++ = (uint8_t)acc;
      } else {
        ++base;
      }
      acc >>= 8;
      nbits -= 8;
    }
  }
  // The last bits, with zero bits after them, make the final byte.
  for (nbits += 7; nbits >= 8; nbits -= 8) {
    if (o != oend) {
      *o++ = (uint8_t)acc;
    } else {
      ++base;
    }
    acc >>= 8;
  }
  return base + (uint32_t)(o - start);
}

uint32_t mivo_encode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return encode_whole(0, in, in_len, out, out_cap);
}

uint32_t mivo_encode_best(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return encode_whole(1, in, in_len, out, out_cap);
}
