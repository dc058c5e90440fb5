/* SPDX-License-Identifier: MIT */
/* Private to mivo_encode_buffer and mivo_encode_buffer_best: the resumable
 * buffer call of either rule. Each of their sources includes it once, with
 * MIVO_BUFFER_CALL naming the call and MIVO_BEST its rule (0 or 1). */
#ifndef MIVO_ENCODER_PIECES_H
#define MIVO_ENCODER_PIECES_H

#include "encoder.h"
#include "encoder_fast.h"

/* The record, in these calls' meaning of its fields (codec_state.h):
 *   window[0..16)       the 16 bytes before the position to encode, the
 *                       byte one back at window[15];
 *   window[16..16+mark) its lookahead, the next byte at window[16];
 *   filled              bytes taken into the window, held at 24;
 *   in_pos              bytes taken from the current piece;
 *   code_bits/code_len  the bits not yet written, lowest first.
 * The window is only kept while the position's history or lookahead lies
 * outside the current piece; once mark is 8 and 24 bytes of the piece
 * have been taken, all of them are in the piece and the fast path reads
 * them there, refilling the window only when it leaves. Elsewhere (the
 * first 16 positions of a stream or piece, the end of the input, codes
 * that find little room for output) the careful path reads the window.
 * Output bits wait in a word, lowest first: the fast path lets up to 15
 * wait and writes them two bytes at a time, the careful path writes every
 * whole byte at once, as far as there is room. */
CodecResult MIVO_BUFFER_CALL(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                             uint32_t len, uint32_t* written) {
  const int best = MIVO_BEST;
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
    uint32_t code;
    unsigned covered;
    unsigned i;
    /* Complete bytes go out first; a code is only added to fewer than 8. */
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
#if MIVO_FAST_LOOP
    if (mark == 8 && pos >= 24) {
      /* History and lookahead all in this piece. */
      const int room = oend - o >= 3;
      if (room) {
        const uint8_t* c = in + pos - 8;
        mivo_run_fast(best, &c, in + len - 8, &o, oend, &acc, &nbits);
        pos = (uint32_t)(c - in) + 8;
        if (pos > len) {
          mark = (unsigned)(8 - (pos - len));
          pos = len;
        }
      }
      /* Into the window for the careful path, or to wait for more input. */
      for (i = 0; i < 16 + mark; ++i) {
        w[i] = in[pos - mark - 16 + i];
      }
      filled = 24;
      if (room) {
        continue;
      }
    }
#endif
    if (mark < 8 && len != 0) {
      result = CODEC_NEED_INPUT;
      pos = 0;
      break;
    }
    if (mark == 0) {
      /* The input has ended and every byte is encoded: the last bits,
       * with zero bits after them, make the final byte. */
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
    code = choose_code(best, w + 16, 1, filled, (int)mark);
    covered = MIVO_CODE_RUN(code);
    acc |= code << nbits;
    nbits += MIVO_CODE_WIDTH(code);
    mark -= covered;
    for (i = 0; i < 16 + mark; ++i) {
      w[i] = w[i + covered];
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

#endif
