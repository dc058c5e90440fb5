/* SPDX-License-Identifier: MIT */
// The codec's two forms, side by side: the one this machine compiles, and
// the narrow one that 32-bit and 8-bit cores compile (built here under
// names of its own). Both must write and read the same streams.
#ifndef MIVO_TESTS_FORMS_H
#define MIVO_TESTS_FORMS_H

#include "codec_state.h"
#include "decoder.h"
#include "encoder.h"

extern "C" {
CodecResult narrow_encode_step(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                               int32_t* counter);
CodecResult narrow_encode_step_best(CodecState* state, uint8_t* out, const uint8_t* in,
                                    uint32_t len, int32_t* counter);
CodecResult narrow_decode_step(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                               int32_t* counter);
}

struct Form {
  const char* name;
  CodecStep encode;
  CodecStep encode_best;
  CodecStep decode;
};

inline const Form kNativeForm = {"Native", encode_step, encode_step_best, decode_step};
inline const Form kNarrowForm = {"Narrow", narrow_encode_step, narrow_encode_step_best,
                                 narrow_decode_step};

#endif
