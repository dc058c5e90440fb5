/* SPDX-License-Identifier: MIT */
/* Private to mivo_decode and mivo_decode_buffer: decoding in words, where
 * the core has them (MIVO_WORDS). Both calls decode a code at a time near
 * the ends of their buffers, and in words in between. */
#ifndef MIVO_DECODER_WORDS_H
#define MIVO_DECODER_WORDS_H

#include "codec_state.h"
#include "platform.h"

#if MIVO_WORDS
// Stores the eight bytes at `from` to `to`, four at a time. `from` lies
// before `to`; where the two overlap, the first `to - from` bytes stored
// are the bytes before `to`, which is all a match no longer than its
// distance takes.
MIVO_INLINE void mivo_copy_eight(uint8_t* to, const uint8_t* from) {
  mivo_store32(to, mivo_load32(from));
  mivo_store32(to + 4, mivo_load32(from + 4));
}

// Stores at op a match of distance d + 1 whose field l, its length - 1
// times 16, is not 0, and returns the end of it.
MIVO_INLINE uint8_t* mivo_copy_longer(uint8_t* op, unsigned d, unsigned l) {
  const uint8_t* from = op - d;
  if (l <= d << 4) {
    mivo_copy_eight(op, from - 1);
    return op + (l >> 4) + 1;
  }
  // Byte by byte, which repeats the bytes just stored: the length is
  // beyond the distance.
  l = (l >> 4) + 1;
  do {
    *op++ = from[-1];
    ++from;
  } while (--l != 0);
  return op;
}

// Decodes the codes from bit position p of `in` into *op_io, moving it on,
// and returns the bit position after them. It goes on while the next
// reload starts at or before in_last and the output stands at or before
// out_last; the caller makes sure that every match source lies in the
// output (16 bytes are there before *op_io), that in_last leaves at least
// 13 bytes of input, and out_last 24 bytes of room.
//
// The stream sits in a register rotated so that bit 31 holds the first bit
// of the next code, which tells a match (1) from a literal (0), and bits
// 0-7 the rest of it: the literal's byte, or the match's distance - 1 and
// length - 1. Taking a code rotates the register by its width; the bits it
// leaves behind land at the top, below bit 31, where they never reach the
// bits still to come. `m` is the count of bits still in the register less
// 9, so m >= 0 means a whole code of either kind is there. A reload reads
// the word at ip, whose bit -1 - m (0 to 8) is the next one, and moves ip
// on by exactly 3 bytes: it brings 24 to 32 bits, enough for two codes, at
// most three, which store at most 24 bytes.
//
// A match of 8 bytes or fewer that reaches no later than its own first
// byte stores eight bytes whatever its length, in two words; the bytes
// past its end are stored again, rightly, by the codes that follow, since
// at least 13 bytes of input, seven codes, follow every reload. Inlined
// into both calls, where its locals stay in registers.
MIVO_INLINE uint32_t mivo_run_words(const uint8_t* in, uint32_t p, uint8_t** op_io,
                                    const uint8_t* in_last, const uint8_t* out_last) {
  const uint8_t* ip = in + (p >> 3);
  uint8_t* op = *op_io;
  int32_t m = -1 - (int32_t)(p & 7);
  int32_t budget = 0;
  uint32_t x;
reload:
  // Reloads left before the buffers must be checked again: each takes 3
  // bytes of input and stores at most 24 bytes, counted low here as 4 and
  // 32, which shifts divide by.
  if (--budget < 0) {
    uint32_t by_in;
    uint32_t by_out;
    if (ip > in_last || op > out_last) {
      *op_io = op;
      return (uint32_t)(ip - in) * 8 - 1 - (uint32_t)m;
    }
    by_in = (uint32_t)(in_last - ip) / 4;
    by_out = (uint32_t)(out_last - op) / 32;
    budget = (int32_t)(by_in < by_out ? by_in : by_out);
  }
  x = mivo_load32(ip);
  ip += 3;
  {
    const unsigned k = (unsigned)-m;
    x = (x >> k) | (x << (32 - k));
  }
  m += 24;
#if MIVO_BRANCH_FREE
next:
  // A literal and a match of one byte both store one byte, the one picked
  // by a mask; only longer matches branch.
  {
    const uint32_t match = x >> 31;
    const uint32_t pick = 0u - match;
    const uint32_t copied = op[-(int32_t)(x & 15) - 1];
    const unsigned width = CODEC_LITERAL_BITS - match;
    if ((x & 0x80000070u) > 0x80000000u) {
      goto longer;
    }
    *op++ = (uint8_t)((copied & pick) | (x & ~pick));
    m -= (int32_t)width;
    if (m < 0) {
      goto reload;
    }
    x = (x >> width) | (x << (32 - width));
    goto next;
  }
longer:
  op = mivo_copy_longer(op, x & 15, x & 0x70);
  m -= 8;
  if (m < 0) {
    goto reload;
  }
  x = (x >> 8) | (x << 24);
  goto next;
}
#else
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
  // The fields as they lie: distance - 1 in bits 0-3, (length - 1) times
  // 16 in bits 4-6.
  if ((x & 0x70) == 0) {
    // Most matches in text are of one byte: 8 bits where a literal takes 9.
    *op = op[-(int32_t)(x & 15) - 1];
    ++op;
  } else {
    op = mivo_copy_longer(op, x & 15, x & 0x70);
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
}
#endif
#endif

#endif
