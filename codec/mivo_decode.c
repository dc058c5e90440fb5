/* SPDX-License-Identifier: MIT */
#include "decoder.h"
#include "decoder_one_loop.h"
#include "decoder_words.h"

#if MIVO_ONE_LOOP
uint32_t mivo_decode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return mivo_one_loop(in, in_len, out, out_cap, 0);
}

#else

// The fast codes (MIVO_FAST_CODES) hold the input's bit position as
// g = 2^(7 - p): a byte times g has bit p of the byte at bit 7 of the
// product, and the next byte's product supplies the 8 bits above it, so a
// code is read with two multiplications in place of a variable shift, one
// instruction each where a shift by a variable is a loop (AVR) and no more
// than a shift elsewhere. A match takes 8 bits, so it moves the input on
// by one byte and leaves g as it was; a literal takes 9, one byte and one
// bit, which halves g. The loop is written out in the call, not in a
// helper given the addresses of its pointers: GCC then kept a stack slot
// for each.

// Codes one at a time while a match may reach before the first byte, near
// the ends of both buffers and past out_cap, where only lengths count; in
// between, words or fast codes where the core has them.
uint32_t mivo_decode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  unsigned p = 0;  // bit position of the next code in in[0]
  uint32_t n = 0;  // bytes decoded
  // The input's end, from which its length is taken again at each turn:
  // one value less to keep than a length moved on with the input, which
  // is what keeps Cortex-M0's fast codes inside its 32 bytes of stack.
  // SDCC 4.2 also miscompiled that length on the 8051: taking p >> 3 from
  // it after adding the same value to the pointer, it widened the value
  // with its two bytes crossed, so a byte of input took 257 off the
  // length, which wrapped, and the call never returned.
  const uint8_t* end;
  if (in_len > MIVO_DECODE_MAX_INPUT) {
    return MIVO_DECODE_TOO_LONG;
  }
  end = in + in_len;
  for (;;) {
    // The next 16 bits at most, which an int of every target holds.
    unsigned v;
    in_len = (uint32_t)(end - in);
#if MIVO_WORDS
    if (n >= CODEC_MAX_DISTANCE && out_cap >= 24 && n <= out_cap - 24 && in_len >= 13) {
      uint8_t* op = out + n;
      const uint32_t q = mivo_run_words(in, p, &op, in + in_len - 13, out + out_cap - 24);
      n = (uint32_t)(op - out);
      in += q >> 3;
      p = q & 7;
      continue;
    }
#endif
#if MIVO_FAST_CODES
    // K codes take at most 9K bits, and each reads the byte after its
    // first, so K = x - x / 8 with x = in_len - 2 never reads past the
    // input (9(K - 1) <= 8x); each stores at most 8 bytes.
    if (n >= CODEC_MAX_DISTANCE && in_len >= 3 && n < out_cap) {
      const uint32_t x = in_len - 2;
      const uint32_t by_in = x - (x >> 3);
      const uint32_t by_out = (out_cap - n) >> 3;
      const uint32_t budget = by_in < by_out ? by_in : by_out;
      if (budget != 0) {
        // Every code moves the input on by a byte or more, so bounding
        // the input alone bounds the codes, with one compare per code.
        const uint8_t* const stop = in + budget;
        uint8_t* op = out + n;
        uint_fast8_t g = (uint_fast8_t)(0x80u >> p);
        do {
          // The rest as uint_fast8_t: a byte where a byte is a register,
          // a whole register elsewhere, where a store takes its low byte
          // and the match's fields are masked anyway. Bit 7 of the first
          // product is tested as its sign as a signed char (GCC converts
          // modulo 256), which needs no mask in a register; cppcheck
          // takes the conversion to keep the value, never negative.
          const unsigned first = (unsigned)in[0] * g;
          const uint_fast8_t rest = (uint_fast8_t)((first >> 8) | (unsigned)in[1] * g);
          // cppcheck-suppress knownConditionTrueFalse
          if ((signed char)first >= 0) {
            *op++ = (uint8_t)rest;
            g >>= 1;
            if (g == 0) {
              g = 0x80;
              ++in;
            }
          } else {
            // distance - 1 in bits 0-3 of the rest, length - 1 in bits
            // 4-6. Forward, a byte at a time, which repeats the pattern
            // of a match longer than its distance.
            const unsigned back = (rest & 15u) + 1;
            uint_fast8_t left = (uint_fast8_t)((rest >> 4) & 7);
            do {
              *op = *(op - back);
              ++op;
            } while (left-- != 0);
          }
          ++in;
        } while (in < stop);
        n = (uint32_t)(op - out);
        for (p = 8; g != 0; g >>= 1) {
          --p;
        }
        continue;
      }
    }
#endif
    if (in_len == 0) {
      return n;
    }
    v = in[0];
    if (in_len > 1) {
      v |= (unsigned)in[1] << 8;
    }
    v >>= p;
    if ((v & 1) != 0) {
      const unsigned distance = ((v >> 1) & 15) + 1;
      uint_fast8_t length = (uint_fast8_t)(((v >> 5) & 7) + 1);
      if (p != 0 && in_len == 1) {
        return n;
      }
      p += CODEC_MATCH_BITS;
      do {
        if (n < out_cap) {
          out[n] = n >= distance ? out[n - distance] : 0;
        }
        ++n;
      } while (--length != 0);
    } else {
      if (in_len == 1) {
        return n;
      }
      p += CODEC_LITERAL_BITS;
      if (n < out_cap) {
        out[n] = (uint8_t)(v >> 1);
      }
      ++n;
    }
    in += p >> 3;
    p &= 7;
  }
}

#endif
