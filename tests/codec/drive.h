/* SPDX-License-Identifier: MIT */
// Drives a codec step over a whole buffer the way a caller of the step
// protocol must, with a chosen split of the input into buffers.
#ifndef MIVO_TESTS_DRIVE_H
#define MIVO_TESTS_DRIVE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codec_state.h"
#include "decoder.h"
#include "encoder.h"

using Bytes = std::vector<std::uint8_t>;

struct Drive {
  Bytes output;
  // Sum of all counts the steps reported.
  std::int64_t counted = 0;
  // Bytes still in the output buffer at CODEC_DONE.
  int held_at_done = 0;
  // CODEC_OUTPUT_FULL returns.
  std::int64_t full_returns = 0;
};

// Next buffer size given the bytes left (always at least 1).
using Splitter = std::function<std::uint32_t(std::size_t left)>;

inline Splitter whole() {
  return [](std::size_t left) { return std::uint32_t(left); };
}

inline Splitter bytewise() {
  return [](std::size_t) { return std::uint32_t(1); };
}

Splitter random_split(std::uint32_t seed, std::uint32_t largest);

Drive drive(CodecStep step, const Bytes& input, const Splitter& split);

Bytes encode(const Bytes& input, const Splitter& split = whole(), CodecStep step = encode_step);
Bytes decode(const Bytes& stream, const Splitter& split = whole(), CodecStep step = decode_step);

Bytes to_bytes(const std::string& s);
Bytes from_hex(const char* hex);
std::string to_hex(const Bytes& bytes);

#endif
