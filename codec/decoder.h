/* SPDX-License-Identifier: MIT */
/* Decodes a compressed stream with a 16-byte history. C and C++. */
#ifndef MIVO_DECODER_H
#define MIVO_DECODER_H

#include "codec_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every bit string decodes to something: a match reaching before the start
 * yields zeros, one longer than its distance repeats what it has just
 * produced, and trailing bits too few for a code are dropped at the end of
 * input. Every produced byte is handed over with CODEC_OUTPUT_FULL; none is
 * held at CODEC_DONE. */
CodecResult decode_step(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter);

#ifdef __cplusplus
}
#endif

#endif
