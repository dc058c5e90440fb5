// SPDX-License-Identifier: MIT
#include "decoder.h"

// Cores with 64-bit registers get the wide form, everything else the narrow
// one (see codec_state.h); MIVO_CODEC_NARROW=1 forces the narrow one.
#if !defined(MIVO_CODEC_NARROW)
#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ >= 8
#define MIVO_CODEC_NARROW 0
#else
#define MIVO_CODEC_NARROW 1
#endif
#endif

namespace {

#if !MIVO_CODEC_NARROW

// Eight history bytes as one word, the first in the low byte, and back.
// The encoder has the same pair; the decoder keeps its own so that it
// builds from this file and the state header alone. A fixed-size memcpy
// is one load or store to GCC and Clang alike, where the same word built
// from bytes is one only to GCC: Clang splits the store into narrower ones,
// which the next call's word loads then wait for.
inline uint64_t load_word(const uint8_t* p) {
  uint64_t w;
  __builtin_memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

inline void store_word(uint8_t* p, uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  __builtin_memcpy(p, &w, sizeof w);
}

// Puts a byte at the front of the history, newest at window[0], and hands
// it to the caller; the byte sixteen back drops out. The history moves as
// two words: moved byte by byte, the next call would read it back while
// the narrow stores of this one are still in flight, which costs more than
// all the rest of a step. The store to `out` sits between the two words
// because it may alias them: that keeps a vectorizer from fusing them into
// one 16-byte store, which the next call's 8-byte loads could not take
// their values from either.
inline void remember(CodecState* s, uint8_t* out, uint8_t byte, uint64_t low, uint64_t high) {
  store_word(s->window + 8, high << 8 | low >> 56);
  *out = byte;
  store_word(s->window, low << 8 | byte);
}

// a if `take`, else b. Whether a code is a literal or a match follows the
// data, so a branch on it is mispredicted often, and on a wide core that
// costs more than computing both sides and masking.
inline uint32_t pick(bool take, uint32_t a, uint32_t b) {
  const uint32_t mask = 0 - uint32_t(take);
  return (a & mask) | (b & ~mask);
}

#endif

}  // namespace

#if !MIVO_CODEC_NARROW

// Each call either hands over one byte (CODEC_OUTPUT_FULL) or produces
// nothing, so `produced` and `out_pos` stay 0: the byte goes straight to
// out[0] and the counter gains exactly one.
CodecResult decode_step(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter) {
  uint32_t bits = s->code_bits;
  uint32_t have = s->code_len;
  CodecResult result = CODEC_OUTPUT_FULL;
  // Bit 0 of the next code gives its width: 1 for an 8-bit match, 0 for a
  // 9-bit literal. Bits are only added while fewer than 9 are pending, so
  // the shift stays inside the word whatever the record held.
  uint32_t width;
  while (have < (width = CODEC_LITERAL_BITS - (bits & 1))) {
    // Too few bits for the next code. At the end of input they are padding
    // (or the tail of a damaged stream) and are dropped.
    if (len == 0) {
      result = CODEC_DONE;
      break;
    }
    if (s->in_pos >= len) {
      s->in_pos = 0;
      result = CODEC_NEED_INPUT;
      break;
    }
    bits |= uint32_t(in[s->in_pos++]) << have;
    have += 8;
  }

  if (result == CODEC_OUTPUT_FULL) {
    // After bit 0, a literal's byte, or a match's distance - 1 (4 bits)
    // and length - 1 (3 bits). Read from `bits` where needed rather than
    // kept aside: one live value fewer. `run` and `mark` are masked so
    // that no record makes a match longer than 15 or read outside the
    // history.
    const bool match = (bits & 1) != 0;
    uint32_t run = uint32_t(s->run) & 15;
    if (run == 0) {
      // A new code. Only a match has a source and a length; a literal
      // leaves `mark` alone and `run` at 0.
      s->mark = uint8_t(pick(match, (bits >> 1) & 15, s->mark));
      run = ((bits >> 5) & 7) + 1;
    }
    run = pick(match, run - 1, 0);
    s->run = int32_t(run);
    // The source is read before the history shifts, so the next copy of
    // the same match finds its byte at the same index. It is taken from
    // the two history words rather than loaded by its index: an indexed
    // load keeps the whole record in memory, where a loop that drives the
    // step on a local record can otherwise keep it in registers.
    const uint64_t low = load_word(s->window);
    const uint64_t high = load_word(s->window + 8);
    const uint32_t from = s->mark & 15u;
    const uint8_t source = uint8_t(((from & 8) != 0 ? high : low) >> (8 * (from & 7)));
    remember(s, out, uint8_t(pick(match, source, (bits >> 1) & 0xFF)), low, high);
    // A match code stays pending until its last byte is out, so a match
    // resumes across calls.
    width = pick(run == 0, width, 0);
    bits >>= width;
    have -= width;
    if (counter != nullptr) {
      ++*counter;
    }
  }
  s->code_bits = bits;
  s->code_len = uint8_t(have);
  return result;
}

#else

// The history is a ring, so a byte costs one store instead of a 16-byte
// move, and a match keeps the ring index of its next source byte in `mark`:
// source and destination move on together, which also repeats a match
// longer than its distance. A match's code leaves the pending bits as soon
// as it starts; `run` then holds what is left of it. Every index is masked
// to the ring, so no record reaches outside it.
CodecResult decode_step(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter) {
  unsigned run = unsigned(s->run) & 15;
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
      bits |= uint32_t(in[pos++]) << have;
      have += 8;
      if (have >= CODEC_LITERAL_BITS) {
        break;
      }
    }
    // Bit 0 gives the width: 8 for a match, 9 for a literal.
    const unsigned width = CODEC_LITERAL_BITS - (bits & 1);
    if (have < width) {
      // At the end of input the pending bits are padding, or the tail of
      // a damaged stream, and are dropped.
      if (len == 0) {
        return CODEC_DONE;
      }
      s->in_pos = 0;
      s->code_bits = bits;
      s->code_len = uint8_t(have);
      return CODEC_NEED_INPUT;
    }
    s->in_pos = pos;
    s->code_bits = bits >> width;
    s->code_len = uint8_t(have - width);
    byte = uint8_t(bits >> 1);
    if ((bits & 1) != 0) {
      // distance - 1 in bits 1-4, length - 1 in bits 5-7: the source is
      // `distance` places behind the next free slot.
      s->mark = uint8_t(s->out_bit + 15 - (byte & 15));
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
    s->mark = uint8_t(from + 1);
    s->run = int32_t(run - 1);
  }
  // `out_bit` is masked where it is read, so it is stored as it comes.
  const unsigned at = s->out_bit & 15u;
  s->window[at] = byte;
  s->out_bit = uint8_t(at + 1);
  *out = byte;
  if (counter != nullptr) {
    ++*counter;
  }
  return CODEC_OUTPUT_FULL;
}

#endif
