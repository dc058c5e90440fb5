#ifndef MIVO_DECODER_H
#define MIVO_DECODER_H

#include "codec_state.h"

// Decodes a compressed stream with a 16-byte history. Every bit string
// decodes to something: a match reaching before the start yields zeros, one
// longer than its distance repeats what it has just produced, and trailing
// bits too few for a code are dropped at the end of input. Every produced
// byte is handed over with CODEC_OUTPUT_FULL; none is held at CODEC_DONE.
CodecResult decode_step(CodecState* state, std::uint8_t* out, const std::uint8_t* in,
                        std::uint32_t len, std::int32_t* counter);

#endif
