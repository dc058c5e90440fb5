/* SPDX-License-Identifier: MIT */
#include "encoder_step.h"

CodecResult mivo_encode_step_best(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                                  int32_t* counter) {
  return mivo_encode_steps(1, s, out, in, len, counter);
}
