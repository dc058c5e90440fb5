#include "decoder.h"

namespace {

// Eight history bytes as one word, the first in the low byte, and back.
// Compilers turn both into single loads and stores whatever the byte order.
// The encoder has the same pair; the decoder keeps its own so that it
// builds from this file and the state header alone.
inline std::uint64_t load_word(const std::uint8_t* p) {
  return std::uint64_t(p[0]) | std::uint64_t(p[1]) << 8 | std::uint64_t(p[2]) << 16 |
         std::uint64_t(p[3]) << 24 | std::uint64_t(p[4]) << 32 | std::uint64_t(p[5]) << 40 |
         std::uint64_t(p[6]) << 48 | std::uint64_t(p[7]) << 56;
}

inline void store_word(std::uint8_t* p, std::uint64_t w) {
  p[0] = std::uint8_t(w);
  p[1] = std::uint8_t(w >> 8);
  p[2] = std::uint8_t(w >> 16);
  p[3] = std::uint8_t(w >> 24);
  p[4] = std::uint8_t(w >> 32);
  p[5] = std::uint8_t(w >> 40);
  p[6] = std::uint8_t(w >> 48);
  p[7] = std::uint8_t(w >> 56);
}

// Puts a byte at the front of the history, newest at window[0], and hands
// it to the caller; the byte sixteen back drops out.
inline void remember(CodecState* s, std::uint8_t* out, std::uint8_t byte) {
  if constexpr (sizeof(void*) >= 8) {
    // Where a register holds eight bytes, the history moves as two words.
    // Moving it byte by byte would make the next call read it back while
    // the narrow stores of this one are still in flight, which costs more
    // than all the rest of a step. The store to `out` sits between the two
    // words because it may alias them: that keeps a vectorizer from
    // fusing them into one 16-byte store, which the next call's 8-byte
    // loads could not take their values from either.
    const std::uint64_t low = load_word(s->window);
    const std::uint64_t high = load_word(s->window + 8);
    store_word(s->window + 8, high << 8 | low >> 56);
    *out = byte;
    store_word(s->window, low << 8 | byte);
  } else {
    for (int i = 15; i > 0; --i) {
      s->window[i] = s->window[i - 1];
    }
    s->window[0] = byte;
    *out = byte;
  }
}

// a if `take`, else b. Whether a code is a literal or a match follows the
// data, so a branch on it is mispredicted often, and on a wide core that
// costs more than computing both sides and masking. Small cores branch,
// which is shorter there.
inline std::uint32_t pick(bool take, std::uint32_t a, std::uint32_t b) {
  if constexpr (sizeof(void*) >= 8) {
    const std::uint32_t mask = 0 - std::uint32_t(take);
    return (a & mask) | (b & ~mask);
  } else {
    return take ? a : b;
  }
}

}  // namespace

// Each call either hands over one byte (CODEC_OUTPUT_FULL) or produces
// nothing, so `produced` and `out_pos` are 0 again at every return: the byte
// goes straight to out[0] and the counter gains exactly one.
CodecResult decode_step(CodecState* s, std::uint8_t* out, const std::uint8_t* in, std::uint32_t len,
                        std::int32_t* counter) {
  std::uint32_t bits = s->code_bits;
  std::uint32_t have = s->code_len;
  CodecResult result = CODEC_OUTPUT_FULL;
  // Bit 0 of the next code gives its width: 1 for an 8-bit match, 0 for a
  // 9-bit literal.
  std::uint32_t width;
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
    bits |= std::uint32_t(in[s->in_pos++]) << have;
    have += 8;
  }

  if (result == CODEC_OUTPUT_FULL) {
    // After bit 0, a literal's byte, or a match's distance - 1 (4 bits)
    // and length - 1 (3 bits). Read from `bits` where needed rather than
    // kept aside: one live value fewer.
    const bool match = (bits & 1) != 0;
    std::uint32_t run = std::uint32_t(s->run);
    if (run == 0) {
      // A new code. Only a match has a source and a length; a literal
      // leaves `mark` alone and `run` at 0.
      s->mark = std::uint8_t(pick(match, (bits >> 1) & 15, s->mark));
      run = ((bits >> 5) & 7) + 1;
    }
    run = pick(match, run - 1, 0);
    s->run = std::int32_t(run);
    // The source is read before the history shifts, so the next copy of
    // the same match finds its byte at the same index.
    remember(s, out, std::uint8_t(pick(match, s->window[s->mark], (bits >> 1) & 0xFF)));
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
  s->code_len = std::uint8_t(have);
  return result;
}
