// SPDX-License-Identifier: MIT
// mivo_encode and mivo_encode_best.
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
// The expected stream comes from driving encode_step over the whole input, so the one-shot call is
// held to the step encoder's exact bytes, not merely to a stream that decodes.
TEST(EncodeBuffer, OneShotWritesEachVectorAsTheStepsDo) {
  for (const StreamVector& v : kStreamVectors) {
    if (v.encoder_writes) {
      const Bytes input = to_bytes(v.plain);
      const Bytes expected = encode(input, whole(), encode_step);
      if (v.stream != nullptr) {
        // Where a vector stores its stream, the step's output must match it first; otherwise an
        // error shared by both encoders would pass the comparison below.
        ASSERT_EQ(to_hex(expected), to_hex(from_hex(v.stream))) << v.name;
      }
      EXPECT_EQ(to_hex(one_shot(mivo_encode, input)), to_hex(expected)) << v.name;
    }
  }
  for (const BestVector& v : kBestVectors) {
    const Bytes input = to_bytes(v.plain);
    EXPECT_EQ(to_hex(one_shot(mivo_encode_best, input)),
              to_hex(encode(input, whole(), mivo_encode_step_best)))
        << v.name;
  }
}

TEST(EncodeBuffer, BoundCoversAStreamOfLiteralsOnly) {
  // Bytes that never repeat within 16 are all literals: 9 bits each.
  for (std::uint32_t n = 0; n < 200; ++n) {
    Bytes input(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      // 7 is odd, so i * 7 modulo 256 first repeats after 256 positions; with n below 200 every
      // byte is distinct and no match exists.
      input[i] = std::uint8_t(i * 7);
    }
    EXPECT_EQ(mivo_encode(input.data(), n, nullptr, 0), MIVO_ENCODE_BOUND(n)) << n;
  }
  // The largest input's bound is the last value 32 bits hold; one more literal adds 9 bits and
  // would overflow it.
  EXPECT_EQ(MIVO_ENCODE_BOUND(MIVO_ENCODE_MAX_INPUT), UINT32_MAX);
  EXPECT_EQ(MIVO_ENCODE_BOUND(UINT32_C(8)), 9u);
  // Partial bytes round up: 8 literals take 72 bits, exactly 9 bytes, while 9 take 81 bits and
  // need 11.
  EXPECT_EQ(MIVO_ENCODE_BOUND(UINT32_C(9)), 11u);
}

TEST(EncodeBuffer, InputBeyondTheLargestReturnsZeroAndWritesNothing) {
  const std::uint8_t in[1] = {'a'};
  std::uint8_t out[4] = {kPoison, kPoison, kPoison, kPoison};
  // The length alone decides; the bytes past the first are never read.
  for (const Encoder& e : kEncoders) {
    EXPECT_EQ(e.one_shot(in, MIVO_ENCODE_MAX_INPUT + 1, out, sizeof out), 0u) << e.name;
    EXPECT_EQ(out[0], kPoison) << e.name;
  }
}

// Every capacity around the true size, and none at all: the call returns
// the full length, and a short buffer gets exactly the stream's prefix
// with nothing stored past its end.
TEST(EncodeBuffer, OneShotMatchesTheStepsForEveryCapacity) {
  std::mt19937 rng(23);
  for (int trial = 0; trial < 40; ++trial) {
    // The first 20 trials cover lengths 0 to 19 in turn, the rest random lengths up to 65536.
    const std::size_t n = trial < 20 ? std::size_t(trial) : rng() % 65537;
    const Bytes input = mixed_data(rng, n);
    for (const Encoder& e : kEncoders) {
      const Bytes expected = encode(input, whole(), e.step);
      const std::uint32_t size = std::uint32_t(expected.size());
      ASSERT_EQ(e.one_shot(input.data(), std::uint32_t(n), nullptr, 0), size) << e.name << " " << n;
      std::vector<std::uint32_t> caps = {0, 1, size / 2, MIVO_ENCODE_BOUND(n)};
      // The test on size keeps the unsigned subtraction from wrapping for streams under 3 bytes; a
      // size of 10 gives capacities 7 to 13.
      for (std::uint32_t c = size < 3 ? 0 : size - 3; c <= size + 3; ++c) {
        caps.push_back(c);
      }
      for (const std::uint32_t cap : caps) {
        Bytes out(std::size_t(cap) + 16, kPoison);
        ASSERT_EQ(e.one_shot(input.data(), std::uint32_t(n), out.data(), cap), size)
            << e.name << " " << n << " cap " << cap;
        const std::uint32_t stored = cap < size ? cap : size;
        ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + stored, out.begin()))
            << e.name << " " << n << " cap " << cap;
        // Starting at stored rather than cap also checks unused room: size 10 with cap 13 checks
        // indexes 10 to 28.
        for (std::size_t i = stored; i < out.size(); ++i) {
          ASSERT_EQ(out[i], kPoison) << e.name << " " << n << " cap " << cap << " at " << i;
        }
      }
    }
  }
}

}  // namespace
