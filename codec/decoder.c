/* SPDX-License-Identifier: MIT */
#include "decoder.h"

// The history is a ring, so a byte costs one store instead of a 16-byte
// move, and a match keeps the ring index of its next source byte in `mark`:
// source and destination move on together, which also repeats a match
// longer than its distance. A match's code leaves the pending bits as soon
// as it starts; `run` then holds what is left of it. Every index is masked
// to the ring, so no record reaches outside it.
CodecResult decode_step(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter) {
  unsigned run = (unsigned)s->run & 15u;
  uint8_t byte;
  if (run == 0) {
    uint32_t bits = s->code_bits;
    uint32_t pos = s->in_pos;
    // Fewer than 9 bits are pending at every return, so one byte is taken
    // up front, and a second only when the first leaves them short of a
    // literal. Taken before they are known to be needed, the bytes are
    // still the ones the next codes would take from this buffer, so every
    // call answers as it would if they were taken one code at a time; the
    // check of the code's width is then made once instead of once a byte.
    // The mask keeps the shift inside the word whatever the record held.
    unsigned have = s->code_len & 15u;
    while (pos < len) {
      bits |= (uint32_t)in[pos++] << have;
      have += 8;
      if (have >= CODEC_LITERAL_BITS) {
        break;
      }
    }
    // Bit 0 gives the width: 8 for a match, 9 for a literal.
    const unsigned width = CODEC_LITERAL_BITS - (unsigned)(bits & 1);
    if (have < width) {
      // At the end of input the pending bits are padding, or the tail of
      // a damaged stream, and are dropped.
      if (len == 0) {
        return CODEC_DONE;
      }
      s->in_pos = 0;
      s->code_bits = bits;
      s->code_len = (uint8_t)have;
      return CODEC_NEED_INPUT;
    }
    s->in_pos = pos;
    s->code_bits = bits >> width;
    s->code_len = (uint8_t)(have - width);
    byte = (uint8_t)(bits >> 1);
    if ((bits & 1) != 0) {
      // distance - 1 in bits 1-4, length - 1 in bits 5-7: the source is
      // `distance` places behind the next free slot.
      s->mark = (uint8_t)(s->out_bit + 15 - (byte & 15));
      run = ((bits >> 5) & 7) + 1;
    }
  }
  if (run != 0) {
    // The source is read before the new byte is stored: at distance 16
    // they are the same slot. A match's first source goes through the
    // record too: held in a local across the branch, it cost the literal
    // path a load on Cortex-M3.
    const unsigned from = s->mark;
    byte = s->window[from & 15];
    s->mark = (uint8_t)(from + 1);
    s->run = (int32_t)(run - 1);
  }
  // `out_bit` is masked where it is read, so it is stored as it comes.
  const unsigned at = s->out_bit & 15u;
  s->window[at] = byte;
  s->out_bit = (uint8_t)(at + 1);
  *out = byte;
  if (counter != 0) {
    ++*counter;
  }
  return CODEC_OUTPUT_FULL;
}

// Where the core loads and stores 32-bit words at any address, and the
// first byte is the low one, a word moves four bytes in one instruction;
// elsewhere (Cortex-M0, RISC-V, AVR, big-endian cores) bytes are moved one
// at a time. Both give the same results; only the speed differs.
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && \
    (defined(__ARM_FEATURE_UNALIGNED) || defined(__x86_64__) || defined(__i386__))
#define MIVO_WORDS 1
#else
#define MIVO_WORDS 0
#endif

// The four bytes at p, the first in the low bits.
static uint32_t load_word(const uint8_t* p) {
#if MIVO_WORDS
  uint32_t w;
  __builtin_memcpy(&w, p, 4);
  return w;
#else
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
#endif
}

// Stores the eight bytes at `from` to `to`, four at a time: `from` lies
// before `to`, and where they overlap only the bytes before `to` are
// read before they are stored.
static void copy_eight(uint8_t* to, const uint8_t* from) {
#if MIVO_WORDS
  uint32_t w;
  __builtin_memcpy(&w, from, 4);
  __builtin_memcpy(to, &w, 4);
  __builtin_memcpy(&w, from + 4, 4);
  __builtin_memcpy(to + 4, &w, 4);
#else
  (void)to;
  (void)from;
#endif
}

// Codes one at a time while a match may reach before the first byte, near
// the ends of both buffers and past out_cap, where only lengths count; in
// between, a loop that checks its buffers once per word of input.
//
// That loop keeps the stream in a register rotated so that bit 31 holds
// the first bit of the next code, which tells a match (1) from a literal
// (0), and bits 0-7 the rest of it: the literal's byte, or the match's
// distance - 1 and length - 1. Taking a code rotates the register by its
// width; the bits it leaves behind land at the top, below bit 31, where
// they never reach the bits still to come. `m` is the count of bits still
// in the register less 9, so m >= 0 means a whole code of either kind is
// there. The register is reloaded from the next word at the input position
// that `ip` and `m` give together: the bit -1 - m (0 to 8) of the byte at
// ip. Each reload moves ip on by exactly 3 bytes and brings 24 to 32 bits,
// enough for two codes, at most three.
//
// A match of 8 bytes or fewer that reaches no later than its own first
// byte stores eight bytes whatever its length, in two words; the bytes
// past its end are stored again, rightly, by the codes that follow, since
// the loop runs only while at least 63 bits (seven codes) follow it.
uint32_t mivo_decode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  uint32_t p = 0;  // bit position of the next code
  uint32_t n = 0;  // bytes decoded
  if (in_len > MIVO_DECODE_MAX_INPUT) {
    return MIVO_DECODE_TOO_LONG;
  }
  for (;;) {
    if (MIVO_WORDS && n >= CODEC_MAX_DISTANCE && out_cap >= 24 && n <= out_cap - 24 &&
        (p >> 3) + 13 <= in_len) {
      const uint8_t* ip = in + (p >> 3);
      const uint8_t* const in_last = in + in_len - 13;
      uint8_t* op = out + n;
      uint8_t* const out_last = out + out_cap - 24;
      int32_t m = -1 - (int32_t)(p & 7);
      int32_t budget = 0;
      uint32_t x;
      unsigned d;
      unsigned l;
      const uint8_t* from;
    reload:
      // Every reload reads 4 bytes and moves ip on by 3; each stores at
      // most 24 bytes, words included.
      if (--budget < 0) {
        const uint32_t by_in = (uint32_t)(in_last - ip) / 4;
        const uint32_t by_out = (uint32_t)(out_last - op) / 32;
        if (ip > in_last || op > out_last) {
          goto leave;
        }
        budget = (int32_t)(by_in < by_out ? by_in : by_out);
      }
      x = load_word(ip);
      ip += 3;
      {
        const unsigned k = (unsigned)-m;
        x = (x >> k) | (x << (32 - k));
      }
      m += 24;
      if ((x & 0x80000000u) != 0) {
        goto match;
      }
    literal:
      *op++ = (uint8_t)x;
      m -= 9;
      if (m < 0) {
        goto reload;
      }
      x = (x >> 9) | (x << 23);
      if ((x & 0x80000000u) == 0) {
        goto literal;
      }
    match:
      // The fields as they lie: distance - 1 in bits 0-3, (length - 1)
      // times 16 in bits 4-6.
      d = x & 15;
      l = x & 0x70;
      from = op - d;
      if (l == 0) {
        // Most matches in text are of one byte: 8 bits where a literal
        // takes 9.
        *op++ = from[-1];
      } else if (MIVO_WORDS && l <= d << 4) {
        copy_eight(op, from - 1);
        op += (l >> 4) + 1;
      } else {
        // Byte by byte, which also repeats the bytes just stored when the
        // length is beyond the distance.
        l = (l >> 4) + 1;
        do {
          *op++ = from[-1];
          ++from;
        } while (--l != 0);
      }
      m -= 8;
      if (m < 0) {
        goto reload;
      }
      x = (x >> 8) | (x << 24);
      if ((x & 0x80000000u) == 0) {
        goto literal;
      }
      goto match;
    leave:
      n = (uint32_t)(op - out);
      p = (uint32_t)(ip - in) * 8 - 1 - (uint32_t)m;
    }
    {
      const uint32_t left = in_len * 8 - p;
      const uint32_t i = p >> 3;
      uint32_t v;
      if (left < CODEC_MATCH_BITS) {
        return n;
      }
      v = in[i];
      if (i + 1 < in_len) {
        v |= (uint32_t)in[i + 1] << 8;
      }
      v >>= p & 7;
      if ((v & 1) != 0) {
        const uint32_t distance = ((v >> 1) & 15) + 1;
        unsigned length = ((v >> 5) & 7) + 1;
        p += CODEC_MATCH_BITS;
        for (; length != 0; --length, ++n) {
          if (n < out_cap) {
            out[n] = n >= distance ? out[n - distance] : 0;
          }
        }
      } else {
        if (left < CODEC_LITERAL_BITS) {
          return n;
        }
        p += CODEC_LITERAL_BITS;
        if (n < out_cap) {
          out[n] = (uint8_t)(v >> 1);
        }
        ++n;
      }
    }
  }
}

CodecResult decode_buffer(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                          uint32_t len, uint32_t* written) {
  uint32_t n = 0;
  for (;;) {
    if (n >= out_cap) {
      *written = n;
      return CODEC_OUTPUT_FULL;
    }
    const CodecResult r = decode_step(s, out + n, in, len, 0);
    if (r != CODEC_OUTPUT_FULL) {
      *written = n;
      return r;
    }
    ++n;
  }
}
