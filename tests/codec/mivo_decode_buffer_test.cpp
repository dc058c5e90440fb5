// SPDX-License-Identifier: MIT
// mivo_decode_buffer.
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
// Every capacity from one byte up and every cut of the input, the smallest
// ones on every short stream.
TEST(DecodeBuffer, GivesTheSameBytesForAnyCapacityAndSplit) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 60; ++trial) {
    // Even trials give well-formed encoder output; odd ones give random bits, which can hold codes
    // no encoder would write.
    const Bytes stream =
        trial % 2 == 0 ? encode(compressible(rng, rng() % 2000)) : random_stream(rng, rng() % 300);
    const Bytes want = decode(stream);
    // A match gives up to 8 bytes, so these capacities fall on both sides of one: with 3, an
    // 8-byte match can come out as 3, 3 and 2 over three calls.
    for (std::uint32_t cap = 1; cap <= 20; ++cap) {
      for (const Sizes& split : {whole(), bytewise(), random_split(rng(), 7)}) {
        const ProtocolRun run = run_buffer(mivo_decode_buffer, stream, split, fixed_size(cap));
        ASSERT_EQ(run.output, want) << "trial " << trial << " cap " << cap;
      }
    }
    const ProtocolRun run =
        run_buffer(mivo_decode_buffer, stream, random_split(rng(), 3), random_split(rng(), 40));
    ASSERT_EQ(run.output, want) << "trial " << trial;
  }
}

// The record means the same to both calls, so one stream may go through
// either at every call, each with its own protocol.
TEST(DecodeBuffer, TakesTurnsWithTheStepOnOneRecord) {
  std::mt19937 rng(41);
  for (int trial = 0; trial < 200; ++trial) {
    const Bytes stream =
        trial % 2 == 0 ? encode(compressible(rng, rng() % 4000)) : random_stream(rng, rng() % 500);
    const Bytes want = decode(stream);
    const Sizes split = random_split(rng(), 1 + rng() % 300);
    CodecState state{};
    Bytes got;
    std::size_t pos = 0;
    // A length of 0 tells either call that the input has ended.
    std::uint32_t len = stream.empty() ? 0 : split(stream.size());
    for (int calls = 0;; ++calls) {
      // Turns a decoder that makes no progress into a failure instead of an endless loop.
      ASSERT_LT(calls, 100000) << "trial " << trial;
      CodecResult r;
      if (rng() % 3 == 0) {
        std::uint8_t byte = 0;
        r = decode_step(&state, &byte, stream.data() + pos, len, nullptr);
        // The step hands over its one byte only with this answer; on the others `byte` holds
        // nothing to keep.
        if (r == CODEC_OUTPUT_FULL) {
          got.push_back(byte);
        }
      } else {
        Bytes out(1 + rng() % 100);
        std::uint32_t written = 0;
        r = mivo_decode_buffer(&state, out.data(), std::uint32_t(out.size()), stream.data() + pos,
                               len, &written);
        // Appended before the answer is looked at, since bytes can be stored on a call that ends
        // in need of input or done.
        got.insert(got.end(), out.begin(), out.begin() + written);
      }
      if (r == CODEC_DONE) {
        break;
      }
      // Only this answer means the piece is used up. After a full output the same pointer and
      // length are passed again, and the record knows how far into the piece decoding got.
      if (r == CODEC_NEED_INPUT) {
        pos += len;
        const std::size_t left = stream.size() - pos;
        len = left == 0 ? 0 : split(left);
      }
    }
    ASSERT_EQ(got, want) << "trial " << trial;
  }
}

TEST(DecodeBuffer, EmptyStreamIsDoneAtOnce) {
  CodecState state{};
  std::uint8_t out[4] = {kPoison, kPoison, kPoison, kPoison};
  // Starts nonzero, so a call that never sets the count is caught.
  std::uint32_t written = 7;
  EXPECT_EQ(mivo_decode_buffer(&state, out, sizeof out, nullptr, 0, &written), CODEC_DONE);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(out[0], kPoison);
}

TEST(DecodeBuffer, NoRoomStoresNothingAndAnswersFull) {
  // Bits are read lowest first: bit 0 of c2 is 0, a literal, and the next eight are c2 >> 1 = 61
  // hex plus a 0 from the second byte. The 7 bits left are too few for a code.
  const Bytes stream = from_hex("c2 00");  // "a"
  CodecState state{};
  std::uint8_t out[1] = {kPoison};
  std::uint32_t written = 7;
  EXPECT_EQ(mivo_decode_buffer(&state, out, 0, stream.data(), 2, &written), CODEC_OUTPUT_FULL);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(out[0], kPoison);
  // Nothing was taken either: with room, the byte comes.
  EXPECT_EQ(mivo_decode_buffer(&state, out, 1, stream.data(), 2, &written), CODEC_OUTPUT_FULL);
  // The answer is full although the stream holds no further byte: the one byte of room was used.
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(out[0], 'a');
}

}  // namespace
