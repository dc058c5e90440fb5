#ifndef MIVO_ENCODER_H
#define MIVO_ENCODER_H

#include "codec_state.h"

// Encodes a byte stream. Each code covers the front of an 8-byte lookahead
// with the longest match of up to 8 bytes found in the last 16 (the oldest
// such distance when several match), or else with a literal. A non-empty
// stream ends with exactly one byte held in the output buffer at CODEC_DONE.
CodecResult encode_step(CodecState* state, std::uint8_t* out, const std::uint8_t* in,
                        std::uint32_t len, std::int32_t* counter);

#endif
