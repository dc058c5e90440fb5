// The loop that runs one codec step over a file.
#ifndef MIVO_PUMP_H
#define MIVO_PUMP_H

#include <cstdint>
#include <cstdio>

#include "codec_state.h"

enum class PumpError { none, read, write };

struct PumpResult {
  // Bytes the step produced, which is the number written to the sink.
  std::uint64_t total;
  PumpError error;
};

// Feeds `source` to `step` one byte per call with a one-byte output buffer
// and writes every produced byte to `sink`, including the one the step still
// holds at CODEC_DONE. The files are read and written in large blocks; the
// step never sees them. Stops at the first read or write failure. `state`
// must be zeroed for a new stream.
PumpResult pump_file(CodecStep step, CodecState& state, std::FILE* source, std::FILE* sink);

#endif
