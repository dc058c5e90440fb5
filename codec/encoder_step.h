/* SPDX-License-Identifier: MIT */
/* Private to encode_step and mivo_encode_step_best: the step of either
 * rule. Each of their sources includes it once, with MIVO_STEP naming the
 * call and MIVO_BEST its rule (0 or 1), so the rule is a constant in the
 * call on every compiler and no compiler needs to inline a body. */
#ifndef MIVO_ENCODER_STEP_H
#define MIVO_ENCODER_STEP_H

#include "encoder.h"
#include "encoder_window.h"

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
CodecResult MIVO_STEP(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                      int32_t* counter) {
  const int best = MIVO_BEST;
  /* `filled` and `mark` change at most once per input byte and stay in the
   * record, which leaves registers for the rest on small cores.
   * Out-of-range values are only ever stray ones, so the record is written
   * only then. */
  int32_t run = s->filled <= 0 ? 8 : s->run;
  uint32_t code_bits = s->code_bits;
  uint_fast8_t code_len = s->code_len;
  uint32_t in_pos = s->in_pos;
  uint_fast8_t out_pos = s->out_pos != 0 ? 1u : 0u;
  uint_fast8_t out_bit = (uint_fast8_t)(s->out_bit & 7u);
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
    uint_fast8_t room;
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
       * has returned, so it can be counted at once; unsigned, so that it
       * wraps as the decoder's does (codec_state.h). */
      *counter = (int32_t)((uint32_t)*counter + 1u);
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
