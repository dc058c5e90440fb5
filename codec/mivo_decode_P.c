/* SPDX-License-Identifier: MIT */
#include "decoder.h"
#include "decoder_one_loop.h"

#if MIVO_ONE_LOOP
uint32_t mivo_decode_P(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return mivo_one_loop(in, in_len, out, out_cap, 1);
}
#else
// Flash is read as memory here: the call is mivo_decode.
uint32_t mivo_decode_P(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return mivo_decode(in, in_len, out, out_cap);
}
#endif
