#include "decoder.h"

namespace {

// Appends a byte to the output and to the history, newest at window[0].
void emit(CodecState* s, std::uint8_t* out, std::uint8_t byte) {
  for (int i = 15; i > 0; --i) {
    s->window[i] = s->window[i - 1];
  }
  s->window[0] = byte;
  out[s->out_pos++] = byte;
  ++s->produced;
}

}  // namespace

CodecResult decode_step(CodecState* s, std::uint8_t* out, const std::uint8_t* in, std::uint32_t len,
                        std::int32_t* counter) {
  CodecResult result;
  for (;;) {
    const std::uint32_t bits = s->code_bits;
    if ((bits & 1) != 0 && s->code_len >= CODEC_MATCH_BITS) {
      if (s->run == 0) {
        s->mark = std::uint8_t((bits >> 1) & 15);
        s->run = std::int32_t((bits >> 5) & 7) + 1;
        continue;
      }
      // The source is read before the history shifts, so the next copy of
      // the same match finds its byte at the same index. The code stays
      // pending until its last byte is out, so a match resumes across calls.
      emit(s, out, s->window[s->mark]);
      if (--s->run == 0) {
        s->code_bits >>= CODEC_MATCH_BITS;
        s->code_len = std::uint8_t(s->code_len - CODEC_MATCH_BITS);
      }
      result = CODEC_OUTPUT_FULL;
      break;
    }
    if ((bits & 1) == 0 && s->code_len >= CODEC_LITERAL_BITS) {
      emit(s, out, std::uint8_t(bits >> 1));
      s->code_bits >>= CODEC_LITERAL_BITS;
      s->code_len = std::uint8_t(s->code_len - CODEC_LITERAL_BITS);
      result = CODEC_OUTPUT_FULL;
      break;
    }
    // Too few bits for the next code. At the end of input they are padding
    // (or the tail of a damaged stream) and are dropped.
    if (len == 0) {
      result = CODEC_DONE;
      break;
    }
    if (s->in_pos >= len) {
      result = CODEC_NEED_INPUT;
      break;
    }
    s->code_bits |= std::uint32_t(in[s->in_pos++]) << s->code_len;
    s->code_len = std::uint8_t(s->code_len + 8);
  }

  if (counter != nullptr) {
    *counter += s->produced;
  }
  s->produced = 0;
  if (result == CODEC_NEED_INPUT) {
    s->in_pos = 0;
  } else if (result == CODEC_OUTPUT_FULL) {
    s->out_pos = 0;
  }
  return result;
}
