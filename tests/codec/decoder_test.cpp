// SPDX-License-Identifier: MIT
// decode_step (decoder.c).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "decoder.h"
#include "drive.h"
#include "encoder.h"
#include "samples.h"
#include "vectors.h"

namespace {
TEST(KnownStreams, DecoderRestoresEveryOne) {
  for (const StreamVector& v : kStreamVectors) {
    const Bytes plain = to_bytes(v.plain);
    EXPECT_EQ(to_hex(decode(vector_stream(v), whole(), decode_step)), to_hex(plain)) << v.name;
    EXPECT_EQ(to_hex(decode(vector_stream(v), bytewise(), decode_step)), to_hex(plain)) << v.name;
  }
}

TEST(Decoder, WaitsForTheLastBitOfASplitCode) {
  // C2 00 is one 9-bit literal spread over two bytes.
  CodecState state{};
  std::uint8_t out = 0;
  const std::uint8_t first = 0xC2;
  const std::uint8_t second = 0x00;
  std::int32_t count = 0;
  EXPECT_EQ(decode_step(&state, &out, &first, 1, &count), CODEC_NEED_INPUT);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(decode_step(&state, &out, &second, 1, &count), CODEC_OUTPUT_FULL);
  EXPECT_EQ(out, 'a');
  EXPECT_EQ(count, 1);
  EXPECT_EQ(decode_step(&state, &out, &second, 1, &count), CODEC_NEED_INPUT);
  EXPECT_EQ(decode_step(&state, &out, nullptr, 0, &count), CODEC_DONE);
  EXPECT_EQ(count, 1);
}

// An empty input ends a stream on the first call, with nothing produced
// and the output buffer untouched.
void expect_done_at_once(CodecStep step, const char* which) {
  CodecState state{};
  std::uint8_t out = 0x5A;
  std::int32_t count = 0;
  EXPECT_EQ(step(&state, &out, nullptr, 0, &count), CODEC_DONE) << which;
  EXPECT_EQ(count, 0) << which;
  EXPECT_EQ(out, 0x5A) << which;
}

TEST(Decoder, EmptyStreamIsDoneAtOnce) {
  expect_done_at_once(decode_step, "decode_step");
  expect_done_at_once(encode_step, "encode_step");
  expect_done_at_once(mivo_encode_step_best, "mivo_encode_step_best");
}

TEST(Decoder, DecodesEveryByteString) {
  // Damaged flash: arbitrary bytes decode to at most 8 bytes per 8 bits, the
  // same for every split.
  std::mt19937 rng(5);
  for (int trial = 0; trial < 300; ++trial) {
    Bytes stream(rng() % 400);
    for (auto& b : stream) {
      b = std::uint8_t(rng());
    }
    const Bytes whole_out = decode(stream, whole(), decode_step);
    EXPECT_LE(whole_out.size(), 8 * stream.size());
    EXPECT_EQ(decode(stream, bytewise(), decode_step), whole_out);
    EXPECT_EQ(decode(stream, random_split(std::uint32_t(trial), 9), decode_step), whole_out);
  }
}

}  // namespace
