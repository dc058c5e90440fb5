/* SPDX-License-Identifier: MIT */
#include "decoder.h"
#include "decoder_words.h"

// Codes one at a time while a match may reach before the first byte, near
// the ends of both buffers and past out_cap, where only lengths count; in
// between, words where the core has them.
uint32_t mivo_decode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  unsigned p = 0;  // bit position of the next code in in[0]
  uint32_t n = 0;  // bytes decoded
  if (in_len > MIVO_DECODE_MAX_INPUT) {
    return MIVO_DECODE_TOO_LONG;
  }
  for (;;) {
    // The next 16 bits at most, which an int of every target holds.
    unsigned v;
#if MIVO_WORDS
    if (n >= CODEC_MAX_DISTANCE && out_cap >= 24 && n <= out_cap - 24 && in_len >= 13) {
      uint8_t* op = out + n;
      const uint32_t q = mivo_run_words(in, p, &op, in + in_len - 13, out + out_cap - 24);
      n = (uint32_t)(op - out);
      in += q >> 3;
      in_len -= q >> 3;
      p = q & 7;
      continue;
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
    in_len -= p >> 3;
    p &= 7;
  }
}
