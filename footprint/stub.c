/* SPDX-License-Identifier: MIT */
/* The call MIVO_PROBE of probe.c as a function that does nothing, in a
 * module of its own as the codec's call is. */
#include "decoder.h"
#include "encoder.h"

#if MIVO_PROBE_KIND == 1
CodecResult MIVO_PROBE(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                       int32_t* counter) {
  (void)s;
  (void)out;
  (void)in;
  (void)counter;
  return len != 0 ? CODEC_NEED_INPUT : CODEC_DONE;
}
#elif MIVO_PROBE_KIND == 2
CodecResult MIVO_PROBE(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                       uint32_t len, uint32_t* written) {
  (void)s;
  (void)out;
  (void)out_cap;
  (void)in;
  (void)len;
  *written = 0;
  return CODEC_DONE;
}
#else
uint32_t MIVO_PROBE(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  (void)in;
  (void)out;
  (void)out_cap;
  return in_len;
}
#endif
