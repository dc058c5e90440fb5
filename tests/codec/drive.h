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

// Packs codes least significant bit first, as the stream format lays them
// out; written apart from the encoder so each checks the other.
class BitPacker {
 public:
  void put(std::uint32_t value, int width);
  void literal(std::uint8_t byte) { put(std::uint32_t(byte) << 1, 9); }
  void match(int distance, int length) {
    put(1 + 2 * std::uint32_t(distance - 1) + 32 * std::uint32_t(length - 1), 8);
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  long bits_ = 0;
};

// The stream of a vector's codes ("L", "Md,l", see vectors.h); throws on a
// word it cannot read or codes that do not cover the plain bytes.
Bytes pack_codes(const char* codes, const std::string& plain);

struct StreamVector;
// The vector's stream: its quoted bytes, else its codes packed.
Bytes vector_stream(const StreamVector& v);

Bytes to_bytes(const std::string& s);
Bytes from_hex(const char* hex);
std::string to_hex(const Bytes& bytes);

#endif
