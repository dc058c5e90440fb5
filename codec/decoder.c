/* SPDX-License-Identifier: MIT */
#include "decoder.h"

// The history is a ring, so a byte costs one store instead of a 16-byte
// move, and a match keeps the ring index of its next source byte in `mark`:
// source and destination move on together, which also repeats a match
// longer than its distance. A match's code leaves the pending bits as soon
// as it starts; `run` then holds what is left of it. Every index is masked
// to the ring, so no record reaches outside it.
//
// Counts and indexes are uint_fast8_t and the pending bits uint_fast16_t:
// whole registers on a 32-bit core, one or two bytes on an 8-bit one, where
// each 32-bit shift, add or store is a loop or four moves. The format lets
// them be that narrow: fewer than 9 bits are pending at every return and a
// call takes at most 8 more, or 16 from none.
CodecResult decode_step(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter) {
  uint_fast8_t run = (uint_fast8_t)s->run & 15u;
  // Every path sets it; the 0 only tells SDCC so, and costs no code.
  uint8_t byte = 0;
  if (run == 0) {
    uint_fast16_t bits = (uint_fast16_t)s->code_bits;
    uint32_t pos = s->in_pos;
    // Fewer than 9 bits are pending at every return, so one byte is taken
    // up front, and a second only when the first leaves them short of a
    // literal. Taken before they are known to be needed, the bytes are
    // still the ones the next codes would take from this buffer, so every
    // call answers as it would if they were taken one code at a time; the
    // check of the code's width is then made once instead of once a byte.
    // The mask keeps the shift inside the word whatever the record held.
    uint_fast8_t have = s->code_len & 15u;
    // The second byte is taken only if none were pending before the first:
    // tested so, the loop needs no register for a constant, which on
    // rv32e leaves every value in a register the call may use freely.
    while (pos < len) {
      const uint_fast8_t was = have;
      bits |= (uint_fast16_t)in[pos] << have;
      ++pos;
      have += 8;
      if (was != 0) {
        break;
      }
    }
    // Bit 0 gives the width: 8 for a match, 9 for a literal.
    const uint_fast8_t width = CODEC_MATCH_BITS + (uint_fast8_t)(~bits & 1);
    if (have < width) {
      // At the end of input the pending bits are padding, or the tail of
      // a damaged stream, and are dropped.
      if (len == 0) {
        return CODEC_DONE;
      }
      s->in_pos = 0;
      s->code_len = (uint8_t)have;
      s->code_bits = bits;
      return CODEC_NEED_INPUT;
    }
    // The three stores of each path stand in the order SDCC compiles
    // shortest for the STM8.
    s->code_bits = bits >> width;
    s->in_pos = pos;
    s->code_len = (uint8_t)(have - width);
    byte = (uint8_t)(bits >> 1);
    if ((bits & 1) != 0) {
      // distance - 1 in bits 1-4, length - 1 in bits 5-7: the source is
      // `distance` places behind the next free slot. Only the low four
      // bits of `mark` are read, and in them ~byte is -distance.
      s->mark = (uint8_t)(s->out_bit + ~byte);
      run = ((bits >> 5) & 7) + 1;
    }
  }
  if (run != 0) {
    // The source is read before the new byte is stored: at distance 16
    // they are the same slot. A match's first source goes through the
    // record too: held in a local across the branch, it cost the literal
    // path a load on Cortex-M3.
    const uint_fast8_t from = s->mark;
    byte = s->window[from & 15];
    s->mark = (uint8_t)(from + 1);
    // 0 to 14, so an 8-bit core stores a byte and three zeros.
    s->run = (int32_t)(uint_fast8_t)(run - 1);
  }
  // `out_bit` is masked where it is read, so it is stored as it comes.
  const uint_fast8_t at = s->out_bit & 15u;
  s->window[at] = byte;
  s->out_bit = (uint8_t)(at + 1);
  *out = byte;
  // Counted unsigned: it wraps instead of overflowing, and SDCC's code for
  // it is shorter.
  if (counter != 0) {
    *counter = (int32_t)((uint32_t)*counter + 1u);
  }
  return CODEC_OUTPUT_FULL;
}
