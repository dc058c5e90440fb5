// SPDX-License-Identifier: MIT
// The encoder's buffer calls against its steps: the one-shot calls and the
// resumable ones write exactly the steps' streams, whatever the input, the
// output capacity and the split into pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "drive.h"
#include "encoder.h"
#include "vectors.h"

namespace {

using OneShot = std::uint32_t (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t);

// Each buffer call with the step whose stream it must write.
struct Encoder {
  const char* name;
  OneShot one_shot;
  BufferCall resumable;
  CodecStep step;
};

const Encoder kEncoders[] = {
    {"default", mivo_encode, mivo_encode_buffer, encode_step},
    {"best", mivo_encode_best, mivo_encode_buffer_best, mivo_encode_step_best},
};

constexpr std::uint8_t kPoison = 0xA5;

// The whole stream through the one-shot call, into a buffer of exactly the
// size it asks for.
Bytes one_shot(OneShot fn, const Bytes& input) {
  const std::uint32_t n = fn(input.data(), std::uint32_t(input.size()), nullptr, 0);
  Bytes out(n);
  EXPECT_EQ(fn(input.data(), std::uint32_t(input.size()), out.data(), n), n);
  return out;
}

// Data a firmware embeds, in stretches of a random kind: runs of one byte,
// text of a few letters, a stretch copied from a little way back, noise.
// cppcheck-suppress constParameter ; drawing a number changes the engine
Bytes mixed_data(std::mt19937& rng, std::size_t n) {
  Bytes b;
  b.reserve(n);
  while (b.size() < n) {
    const std::size_t stretch = 1 + rng() % 300;
    const unsigned kind = rng() % 4;
    const unsigned alphabet = 1 + rng() % 6;
    const std::size_t back = 1 + rng() % 24;
    for (std::size_t i = 0; i < stretch && b.size() < n; ++i) {
      if (kind == 0) {
        b.push_back(std::uint8_t(alphabet));
      } else if (kind == 1) {
        b.push_back(std::uint8_t('a' + rng() % alphabet));
      } else if (kind == 2 && b.size() >= back) {
        b.push_back(b[b.size() - back]);
      } else {
        b.push_back(std::uint8_t(rng()));
      }
    }
  }
  return b;
}

TEST(EncodeBuffer, OneShotWritesEachVectorAsTheStepsDo) {
  for (const StreamVector& v : kStreamVectors) {
    if (v.encoder_writes) {
      const Bytes input = to_bytes(v.plain);
      const Bytes expected = encode(input, whole(), encode_step);
      if (v.stream != nullptr) {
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
      input[i] = std::uint8_t(i * 7);
    }
    EXPECT_EQ(mivo_encode(input.data(), n, nullptr, 0), MIVO_ENCODE_BOUND(n)) << n;
  }
  EXPECT_EQ(MIVO_ENCODE_BOUND(MIVO_ENCODE_MAX_INPUT), UINT32_MAX);
  EXPECT_EQ(MIVO_ENCODE_BOUND(UINT32_C(8)), 9u);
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
    const std::size_t n = trial < 20 ? std::size_t(trial) : rng() % 65537;
    const Bytes input = mixed_data(rng, n);
    for (const Encoder& e : kEncoders) {
      const Bytes expected = encode(input, whole(), e.step);
      const std::uint32_t size = std::uint32_t(expected.size());
      ASSERT_EQ(e.one_shot(input.data(), std::uint32_t(n), nullptr, 0), size) << e.name << " " << n;
      std::vector<std::uint32_t> caps = {0, 1, size / 2, MIVO_ENCODE_BOUND(n)};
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
        for (std::size_t i = stored; i < out.size(); ++i) {
          ASSERT_EQ(out[i], kPoison) << e.name << " " << n << " cap " << cap << " at " << i;
        }
      }
    }
  }
}

TEST(EncodeBuffer, ResumableMatchesTheStepsForAnySplitAndCapacity) {
  std::mt19937 rng(29);
  for (int trial = 0; trial < 60; ++trial) {
    const std::size_t n = trial < 30 ? std::size_t(trial) : rng() % 65537;
    const Bytes input = mixed_data(rng, n);
    for (const Encoder& e : kEncoders) {
      const Bytes expected = encode(input, whole(), e.step);
      const std::uint32_t size = std::uint32_t(expected.size());
      struct Way {
        const char* name;
        Sizes piece;
        Sizes cap;
      };
      const Way ways[] = {
          {"whole, room for all", fixed_size(std::uint32_t(n) + 1), fixed_size(size + 1)},
          {"whole, one byte out", fixed_size(std::uint32_t(n) + 1), fixed_size(1)},
          {"byte by byte, room for all", fixed_size(1), fixed_size(size + 1)},
          {"byte by byte, one byte out", fixed_size(1), fixed_size(1)},
          {"small pieces", random_split(rng(), 40), random_split(rng(), 40)},
          {"large pieces", random_split(rng(), 70000), random_split(rng(), 20000)},
          {"exact room", random_split(rng(), 1000), fixed_size(size == 0 ? 1 : size)},
      };
      for (const Way& way : ways) {
        const ProtocolRun r = run_buffer(e.resumable, input, way.piece, way.cap);
        ASSERT_EQ(to_hex(r.output), to_hex(expected)) << e.name << " " << n << " " << way.name;
      }
    }
  }
}

TEST(EncodeBuffer, EmptyInputIsDoneAtOnceWithNothingWritten) {
  for (const Encoder& e : kEncoders) {
    CodecState state{};
    std::uint8_t out = kPoison;
    std::uint32_t written = 7;
    EXPECT_EQ(e.resumable(&state, &out, 1, nullptr, 0, &written), CODEC_DONE) << e.name;
    EXPECT_EQ(written, 0u) << e.name;
    EXPECT_EQ(out, kPoison) << e.name;
    EXPECT_EQ(e.one_shot(nullptr, 0, nullptr, 0), 0u) << e.name;
  }
}

}  // namespace
