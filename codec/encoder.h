/* SPDX-License-Identifier: MIT */
/* Encodes a byte stream for decode_step. C and C++. */
#ifndef MIVO_ENCODER_H
#define MIVO_ENCODER_H

#include "codec_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Each code covers the front of an 8-byte lookahead with the longest match
 * of up to 8 bytes found in the last 16 that does not run into the bytes it
 * covers (the oldest such distance when several match), or else with a
 * literal. A non-empty stream ends with exactly one byte held in the output
 * buffer at CODEC_DONE. */
CodecResult encode_step(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter);

/* The same protocol and record, for the smallest stream the format allows:
 * a match may run into the bytes it repeats (distance 1 repeats one byte up
 * to eight times), and every byte already encoded counts as history, the
 * last ones of a short input included. The longest match still wins, then
 * the oldest; since every match costs 8 bits whatever its length, taking
 * the longest at each position gives the fewest bits. The decoder reads
 * these streams as any other. */
CodecResult encode_step_best(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                             int32_t* counter);

#ifdef __cplusplus
}
#endif

#endif
