/* SPDX-License-Identifier: MIT */
/* Private to mivo_decode and mivo_decode_P: the one loop (MIVO_ONE_LOOP)
 * that both run, over a stream in RAM or in program memory. */
#ifndef MIVO_DECODER_ONE_LOOP_H
#define MIVO_DECODER_ONE_LOOP_H

#include "codec_state.h"
#include "platform.h"

#if MIVO_ONE_LOOP
// One loop for the whole stream, for a core whose registers are bytes: the
// code is read as the fast codes read it (codec/mivo_decode.c), with
// g = 2^(7 - p), and every bound is a pointer, which is two bytes there
// where a count would be four; only the bytes counted past out_cap, which
// nothing stores, are kept in 32 bits. A code is complete when two bytes
// of input are left, or when one is and it starts a match at its first
// bit; a match copies without a check per byte when the room for its
// longest and its distance are both there. Each code takes its first byte
// and moves on past it, then reads the byte after it where there is one,
// which program memory reads as one LPM with post-increment and one
// without. `progmem` is a constant of each caller, folded away.
MIVO_INLINE uint32_t mivo_one_loop(const uint8_t* in, uint32_t in_len, uint8_t* out,
                                   uint32_t out_cap, int progmem) {
  const uint8_t* last;  // the input's last byte
  uint8_t* op = out;
  uint8_t* const out_end = out_cap != 0 ? out + out_cap : out;
  uint32_t over = 0;  // bytes past out_cap, counted and not stored
  uint_fast8_t g = 0x80;
  if (in_len > MIVO_DECODE_MAX_INPUT) {
    return MIVO_DECODE_TOO_LONG;
  }
  if (in_len == 0) {
    return 0;
  }
  last = in + in_len - 1;
  for (;;) {
    uint_fast8_t next = 0;
    uint_fast8_t byte;
    unsigned first;
    uint_fast8_t rest;
    if (in < last) {
      byte = progmem ? mivo_progmem_next(&in) : *in++;
      next = progmem ? mivo_progmem_at(in) : *in;
    } else {
      if (in != last || g != 0x80) {
        break;
      }
      byte = progmem ? mivo_progmem_next(&in) : *in++;
      if ((byte & 1) == 0) {
        break;
      }
    }
    first = (unsigned)byte * g;
    rest = (uint_fast8_t)((first >> 8) | (unsigned)next * g);
    if ((first & 0x80) == 0) {
      g >>= 1;
      if (g == 0) {
        g = 0x80;
        ++in;
      }
      if (op != out_end) {
        *op++ = (uint8_t)rest;
      } else {
        ++over;
      }
    } else {
      // distance - 1 in bits 0-3 of the rest, length - 1 in bits 4-6.
      // Forward, a byte at a time, which repeats the pattern of a match
      // longer than its distance.
      const uint_fast8_t back = (uint_fast8_t)((rest & 15u) + 1);
      uint_fast8_t left = (uint_fast8_t)(((rest >> 4) & 7u) + 1);
      if (out_end - op >= 8 && op - out >= CODEC_MAX_DISTANCE) {
        do {
          *op = *(op - back);
          ++op;
        } while (--left != 0);
      } else {
        // Near either end of the output: before its first byte a match
        // reads zeros, and past out_cap only the length counts.
        do {
          if (op != out_end) {
            *op = op - out >= back ? *(op - back) : 0;
            ++op;
          } else {
            ++over;
          }
        } while (--left != 0);
      }
    }
  }
  return (uint32_t)(op - out) + over;
}
#endif

#endif
