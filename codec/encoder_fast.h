/* SPDX-License-Identifier: MIT */
/* Private to the encoder's buffer calls and its one-shot calls
 * (encoder_pieces.h, encoder_whole.h): with the input in memory, a
 * position's history is simply the 16 bytes before it and its lookahead
 * the 8 from it on, so the search reads them where they lie and nothing is
 * shifted. That is the fast path, taken wherever all 24 bytes are in
 * memory and the output has room for 3 bytes. */
#ifndef MIVO_ENCODER_FAST_H
#define MIVO_ENCODER_FAST_H

#include "encoder_rule.h"

#if MIVO_FAST_LOOP

#if MIVO_WORDS
/* The length of the match at distance d, up to the rule's limit, compared
 * four bytes at a time: c[-d..8 - d) against c[0..8). */
MIVO_INLINE int mivo_match_length(int best, const uint8_t* c, int d) {
  const int limit = best != 0 || d > CODEC_MAX_LENGTH ? CODEC_MAX_LENGTH : d;
  const uint32_t front = mivo_load32(c) ^ mivo_load32(c - d);
  const uint32_t back = mivo_load32(c + 4) ^ mivo_load32(c + 4 - d);
  const int m = front != 0 ? mivo_lowest_byte(front) : back != 0 ? 4 + mivo_lowest_byte(back) : 8;
  return m < limit ? m : limit;
}

/* The matches of two bytes or more among the distances top down to
 * top - 3 whose flags are set in `pairs`, against the choice so far, of
 * `length` bytes at `distance`: the longest wins, then the oldest (`pairs`
 * come oldest first). Returns the choice as length * 32 + distance, which
 * leaves the caller's locals in its registers. Out of line: such pairs
 * are rare in most data. */
MIVO_NOINLINE int mivo_follow_pairs(int best, const uint8_t* c, int top, uint32_t pairs, int length,
                                    int distance) {
  do {
    const int d = top - mivo_lowest_byte(pairs);
    const int m = mivo_match_length(best, c, d);
    if (m > length) {
      length = m;
      distance = d;
    }
    pairs &= pairs - 1;
  } while (pairs != 0 && length < CODEC_MAX_LENGTH);
  return length * 32 + distance;
}

/* One word of the history in the search below: the distances top down to
 * top - 3, c[-top..4 - top). A byte equal to the next one is a match of
 * one byte, and the first one found is the oldest; only where a second
 * byte matches too are the distances followed further. */
MIVO_INLINE void mivo_search_word(int best, const uint8_t* c, int top, uint32_t next, int* length,
                                  int* distance) {
  const uint32_t x = mivo_load32(c - top) ^ next;
  if (mivo_zero_bytes_lowest(x) != 0) {
    const uint32_t both = x | (mivo_load32(c - top + 1) ^ c[1] * 0x01010101u);
    if (*length == 0) {
      *length = 1;
      *distance = top - mivo_lowest_byte(mivo_zero_bytes_lowest(x));
    }
    if (mivo_zero_bytes_lowest(both) != 0) {
      uint32_t pairs = mivo_zero_bytes_exact(both);
      if (best == 0 && top == 4) {
        /* Distance 1 allows one byte only. */
        pairs &= 0x00808080u;
      }
      if (pairs != 0) {
        const int choice = mivo_follow_pairs(best, c, top, pairs, *length, *distance);
        *length = choice >> 5;
        *distance = choice & 31;
      }
    }
  }
}

/* choose_code(best, c, 1, 24, 8), a word of the history at a time. Word k,
 * c[4k - 16..4k - 12), holds distances 16 - 4k (its low byte) down to
 * 13 - 4k, so the words go oldest first. Most positions match nothing or
 * one byte only, which the four word tests settle alone. By the default
 * rule a distance allows at most as many bytes, so once a match is as
 * long as a word's oldest distance, neither that word nor a younger one
 * can beat it. */
MIVO_INLINE uint32_t mivo_search_words(int best, const uint8_t* c, unsigned* covered,
                                       unsigned* width) {
  const uint32_t next = c[0] * 0x01010101u;
  int length = 0;
  int distance = 0;
  int top;
#pragma GCC unroll 4
  for (top = 16; top > 0; top -= 4) {
    if (length == CODEC_MAX_LENGTH || (best == 0 && top <= length)) {
      break;
    }
    mivo_search_word(best, c, top, next, &length, &distance);
  }
  if (length == 0) {
    *covered = 1;
    *width = CODEC_LITERAL_BITS;
    return MIVO_LITERAL_CODE(c[0]);
  }
  *covered = (unsigned)length;
  *width = CODEC_MATCH_BITS;
  return MIVO_MATCH_CODE(distance, length);
}
#endif

#if MIVO_VECTOR_SEARCH
#if defined(__wasm_simd128__)
typedef signed char mivo_bytes16 __attribute__((vector_size(16)));
#else
typedef char mivo_bytes16 __attribute__((vector_size(16)));
#endif

/* Bit i is set where p[i] is `byte`. */
MIVO_INLINE unsigned mivo_equal_bytes(const uint8_t* p, uint8_t byte) {
  mivo_bytes16 v;
  __builtin_memcpy(&v, p, sizeof v);
#if defined(__wasm_simd128__)
  return (unsigned)__builtin_wasm_bitmask_i8x16(v == (signed char)byte);
#else
  return (unsigned)__builtin_ia32_pmovmskb128(v == (char)byte);
#endif
}

/* choose_code(best, c, 1, 24, 8), all sixteen history bytes at once: bit i
 * of each mask is distance 16 - i, so the lowest bit is the oldest. One
 * mask holds the bytes equal to the next one, the other those where the
 * byte after matches too. */
MIVO_INLINE uint32_t mivo_search_vector(int best, const uint8_t* c, unsigned* covered,
                                        unsigned* width) {
  const unsigned one = mivo_equal_bytes(c - 16, c[0]);
  unsigned two;
  int length;
  int distance;
  if (one == 0) {
    *covered = 1;
    *width = CODEC_LITERAL_BITS;
    return MIVO_LITERAL_CODE(c[0]);
  }
  length = 1;
  distance = 16 - __builtin_ctz(one);
  /* Distance 1 allows one byte only by the default rule. */
  two = one & mivo_equal_bytes(c - 15, c[1]) & (best != 0 ? 0xFFFFu : 0x7FFFu);
  while (two != 0) {
    const int d = 16 - __builtin_ctz(two);
    int m;
    if (best == 0 && d <= length) {
      break;
    }
    m = mivo_match_length(best, c, d);
    if (m > length) {
      length = m;
      distance = d;
      if (m == CODEC_MAX_LENGTH) {
        break;
      }
    }
    two &= two - 1;
  }
  *covered = (unsigned)length;
  *width = CODEC_MATCH_BITS;
  return MIVO_MATCH_CODE(distance, length);
}
#endif

/* choose_code(best, c, 1, 24, 8) a byte at a time, for a core without
 * words: each distance is first tested on its one byte against the next
 * one, which rejects most of them in a load and a compare, and only a
 * byte that matches is followed further, its length counted in a byte
 * (one register on AVR). The distances go oldest first and stop, by the
 * default rule, where none can beat the length found. mivo_encode per
 * input byte (splash / text / random / zeros, bench/icount), choose_code
 * itself -> this search: Cortex-M0 136 / 356 / 390 / 18.5 -> 71.4 /
 * 149.5 / 142.9 / 18.4 instructions, ATmega328P 291 / 672 / 796 / 48 ->
 * 165.3 / 317.0 / 333.7 / 47.5 cycles, rv32imc 80.8 / 211.8 / 231.3 /
 * 10.9 -> 45.9 / 100.5 / 98.8 / 11.1 instructions. */
MIVO_INLINE uint32_t mivo_search_bytes(int best, const uint8_t* c, unsigned* covered,
                                       unsigned* width) {
  int length = 0;
  int distance = 0;
  int d;
  for (d = CODEC_MAX_DISTANCE; d > 0; --d) {
    if (c[-d] == c[0]) {
      const uint_fast8_t limit =
          (uint_fast8_t)(best != 0 || d > CODEC_MAX_LENGTH ? CODEC_MAX_LENGTH : d);
      const uint8_t* const h = c - d;
      uint_fast8_t m = 1;
      if (best == 0 && d <= length) {
        break;
      }
      while (m < limit && c[m] == h[m]) {
        ++m;
      }
      if ((int)m > length) {
        length = (int)m;
        distance = d;
        if (m == CODEC_MAX_LENGTH) {
          break;
        }
      }
    }
  }
  if (length == 0) {
    *covered = 1;
    *width = CODEC_LITERAL_BITS;
    return MIVO_LITERAL_CODE(c[0]);
  }
  *covered = (unsigned)length;
  *width = CODEC_MATCH_BITS;
  return MIVO_MATCH_CODE(distance, length);
}

/* The code at c with all of c[-16..8) in memory, and in *covered the bytes
 * it covers, which the faster searches know without unpacking it. */
MIVO_INLINE uint32_t mivo_choose_fast(int best, const uint8_t* c, unsigned* covered,
                                      unsigned* width) {
#if MIVO_VECTOR_SEARCH
  return mivo_search_vector(best, c, covered, width);
#elif MIVO_WORDS
  return mivo_search_words(best, c, covered, width);
#else
  return mivo_search_bytes(best, c, covered, width);
#endif
}

/* Two bytes from the low half of w, the lowest first, at any address. */
MIVO_INLINE void mivo_store16(uint8_t* p, uint32_t w) {
#if MIVO_WORDS
  const uint16_t h = (uint16_t)w;
  __builtin_memcpy(p, &h, sizeof h);
#else
  p[0] = (uint8_t)w;
  p[1] = (uint8_t)(w >> 8);
#endif
}

/* The fast path: encodes the positions from *at while they are at most
 * `last` (so that the lookahead is in memory; the history must be too)
 * and while the output surely has room: a code adds at most 9 bits, so
 * r - r / 8 codes with r = room - 2 never fill it, which leaves one test
 * per code. *bits holds the *count bits not yet written, at most 15; they
 * go out two bytes at a time. Needs room for 3 bytes to make progress. */
MIVO_INLINE void mivo_run_with(int best, const uint8_t** at, const uint8_t* last, uint8_t** out,
                               const uint8_t* oend, uint32_t* bits, unsigned* count) {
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
    unsigned covered;
    unsigned width;
    const uint32_t code = mivo_choose_fast(best, c, &covered, &width);
    /* Tested against a constant, the width lets each kind keep a tail of
     * its own, as fast as if the search had said which it found. */
    acc |= code << n;
    if (MIVO_KEEP_BRANCH(width == CODEC_LITERAL_BITS)) {
      n += CODEC_LITERAL_BITS;
      ++c;
    } else {
      n += CODEC_MATCH_BITS;
      c += covered;
    }
    if (n >= 16) {
      mivo_store16(o, acc);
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

/* Where the core has words the search (by words or by vector) needs every
 * register the fast loop can have, so the loop is a function of its own;
 * elsewhere it is part of the call, which keeps the stack of a small core
 * shallow (one frame, not two). */
#if MIVO_WORDS
MIVO_NOINLINE void mivo_run_fast(int best, const uint8_t** at, const uint8_t* last, uint8_t** out,
                                 const uint8_t* oend, uint32_t* bits, unsigned* count) {
  mivo_run_with(best, at, last, out, oend, bits, count);
}
#else
#define mivo_run_fast mivo_run_with
#endif

#endif

#endif
