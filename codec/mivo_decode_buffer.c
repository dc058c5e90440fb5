/* SPDX-License-Identifier: MIT */
#include "decoder.h"
#include "decoder_words.h"

// decode_step's own record and protocol, a call of it for each byte, so the
// two calls may even take turns on one stream. Where the core has words,
// they decode the stretch between the first 16 bytes of a call, whose
// matches may reach into the record's ring, and the ends of both buffers,
// straight into `out`; the ring then takes the last 16 bytes from there.
CodecResult mivo_decode_buffer(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                               uint32_t len, uint32_t* written) {
  uint32_t n = 0;
  CodecResult r;
  for (;;) {
#if MIVO_WORDS
    // The words need no match in progress, and the pending bits (fewer
    // than 9) to be the top of the byte before in[in_pos]; their bit
    // positions stay below 2^29.
    const uint32_t pos = s->in_pos;
    const unsigned have = s->code_len;
    if (n >= CODEC_MAX_DISTANCE && s->run == 0 && out_cap - n >= 24 && pos <= len &&
        len - pos >= 13 && have <= 8 && (have == 0 || pos != 0)) {
      const uint32_t span = len - pos < ((uint32_t)1 << 26) ? len - pos : ((uint32_t)1 << 26);
      const uint8_t* const base = in + pos - (have != 0);
      uint8_t* op = out + n;
      const uint32_t p = mivo_run_words(base, have != 0 ? 8 - have : 0, &op, in + pos + span - 13,
                                        out + out_cap - 24);
      const uint32_t next = (uint32_t)(base - in) + (p >> 3);
      unsigned i;
      n = (uint32_t)(op - out);
      s->in_pos = next;
      s->code_bits = 0;
      s->code_len = 0;
      if ((p & 7) != 0) {
        s->code_bits = (uint32_t)in[next] >> (p & 7);
        s->code_len = (uint8_t)(8 - (p & 7));
        s->in_pos = next + 1;
      }
      for (i = 0; i < 16; ++i) {
        s->window[i] = out[n - 16 + i];
      }
      s->out_bit = 0;
    }
#endif
    if (n == out_cap) {
      r = CODEC_OUTPUT_FULL;
      break;
    }
    r = decode_step(s, out + n, in, len, 0);
    if (r != CODEC_OUTPUT_FULL) {
      break;
    }
    ++n;
  }
  *written = n;
  return r;
}
