/* SPDX-License-Identifier: MIT */
// What the codec's tests share besides the protocol driver (protocol.h):
// the streams of the vectors, a packer written apart from the encoder, and
// conversions.
#ifndef MIVO_TESTS_DRIVE_H
#define MIVO_TESTS_DRIVE_H

#include <cstdint>
#include <string>
#include <vector>

#include "codec_state.h"
#include "decoder.h"
#include "encoder.h"
#include "protocol.h"

// The output of a step driven by run_step (protocol.h).
Bytes encode(const Bytes& input, const Sizes& split = whole(), CodecStep step = encode_step);
Bytes decode(const Bytes& stream, const Sizes& split = whole(), CodecStep step = decode_step);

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
