/* SPDX-License-Identifier: MIT */
#include "encoder_whole.h"

uint32_t mivo_encode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  return mivo_encode_whole(0, in, in_len, out, out_cap);
}
