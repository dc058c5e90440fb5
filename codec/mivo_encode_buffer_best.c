/* SPDX-License-Identifier: MIT */
#include "encoder_pieces.h"

CodecResult mivo_encode_buffer_best(CodecState* s, uint8_t* out, uint32_t out_cap,
                                    const uint8_t* in, uint32_t len, uint32_t* written) {
  return mivo_encode_pieces(1, s, out, out_cap, in, len, written);
}
