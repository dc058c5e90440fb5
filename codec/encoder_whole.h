/* SPDX-License-Identifier: MIT */
/* Private to mivo_encode and mivo_encode_best: the one-shot call of either
 * rule. Each of their sources includes it once, with MIVO_WHOLE_CALL
 * naming the call and MIVO_BEST its rule (0 or 1). */
#ifndef MIVO_ENCODER_WHOLE_H
#define MIVO_ENCODER_WHOLE_H

#include "encoder.h"
#include "encoder_fast.h"

/* Bytes written over and over once the caller's buffer is full. */
#define MIVO_SCRATCH 4

/* The careful path reads the input itself, within the bounds of its
 * position. Once the caller's buffer is full the rest of the stream is
 * only counted, written into a scratch buffer over and over. */
uint32_t MIVO_WHOLE_CALL(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t out_cap) {
  const int best = MIVO_BEST;
  uint8_t scratch[MIVO_SCRATCH];
  const uint8_t* c = in;
  const uint8_t* end;
  uint8_t* start = scratch; /* the buffer o writes into */
  uint8_t* o = scratch;
  uint8_t* oend = scratch + MIVO_SCRATCH;
  uint32_t base = 0; /* bytes of the stream so far that are not in [start, o) */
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
#if MIVO_FAST_LOOP
    if (c - in >= 16 && end - c >= 8 && oend - o >= 3) {
      mivo_run_fast(best, &c, end - 8, &o, oend, &acc, &nbits);
      continue;
    }
#endif
    {
      const uint32_t done = (uint32_t)(c - in);
      const uint32_t left = (uint32_t)(end - c);
      const int lookahead = left < 8 ? (int)left : 8;
      const int filled = done + (uint32_t)lookahead < 24 ? (int)done + lookahead : 24;
      code = choose_code(best, c, 1, filled, lookahead);
    }
    c += MIVO_CODE_RUN(code);
    acc |= code << nbits;
    nbits += MIVO_CODE_WIDTH(code);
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
  /* The last bits, with zero bits after them, make the final byte. */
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

#endif
