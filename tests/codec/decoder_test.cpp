// SPDX-License-Identifier: MIT
// The buffer calls of the decoder, mivo_decode and mivo_decode_buffer, held to
// decode_step: the same bytes for every stream, every output capacity and
// every split of the input, and never a byte stored beyond the capacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoder.h"
#include "drive.h"
#include "encoder.h"
#include "vectors.h"

namespace {

constexpr std::uint8_t kPoison = 0xA5;
// Bytes of poison kept after the capacity, and checked untouched.
constexpr std::size_t kGuard = 40;

// mivo_decode into a buffer of `cap` bytes followed by poison. Fails the
// test when a byte beyond `cap` changed or the prefix is not `want`'s;
// returns what the call returned.
std::uint32_t decode_into(const Bytes& stream, std::uint32_t cap, const Bytes& want) {
  // The stream in a block of its exact size, so that a read past its end
  // is the address sanitizer's to catch.
  const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[stream.size() + 1]);
  std::copy(stream.begin(), stream.end(), in.get());
  Bytes out(cap + kGuard, kPoison);
  const std::uint32_t n =
      mivo_decode(stream.empty() ? nullptr : in.get(), std::uint32_t(stream.size()),
                  cap == 0 ? nullptr : out.data(), cap);
  const std::size_t stored = std::min<std::size_t>(cap, want.size());
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + std::ptrdiff_t(stored), want.begin()))
      << "capacity " << cap << " of " << want.size();
  for (std::size_t i = stored; i < out.size(); ++i) {
    if (out[i] != kPoison) {
      ADD_FAILURE() << "byte " << i << " stored with capacity " << cap << " of " << want.size();
      break;
    }
  }
  return n;
}

// cppcheck-suppress constParameter ; drawing a number changes the engine
Bytes random_stream(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& x : b) {
    x = std::uint8_t(rng());
  }
  return b;
}

// Plain data that compresses: runs, repeats at every distance, and noise.
// cppcheck-suppress constParameter ; drawing a number changes the engine
Bytes compressible(std::mt19937& rng, std::size_t n) {
  Bytes b;
  while (b.size() < n) {
    const unsigned kind = rng() % 4;
    const std::size_t run = 1 + rng() % 24;
    for (std::size_t i = 0; i < run && b.size() < n; ++i) {
      if (kind == 0 || b.size() < 16) {
        b.push_back(std::uint8_t(rng() % 4 == 0 ? rng() : 'a' + rng() % 3));
      } else if (kind == 1) {
        b.push_back(0);
      } else {
        b.push_back(b[b.size() - 1 - rng() % 16]);
      }
    }
  }
  return b;
}

TEST(BufferCalls, RestoreEveryKnownStream) {
  for (const StreamVector& v : kStreamVectors) {
    const Bytes stream = vector_stream(v);
    const Bytes plain = to_bytes(v.plain);
    for (std::uint32_t cap = 0; cap <= plain.size() + 2; ++cap) {
      EXPECT_EQ(decode_into(stream, cap, plain), plain.size()) << v.name << " capacity " << cap;
    }
    for (std::uint32_t cap = 1; cap <= plain.size() + 2; ++cap) {
      for (const Sizes& split : {whole(), bytewise()}) {
        const ProtocolRun run = run_buffer(mivo_decode_buffer, stream, split, fixed_size(cap));
        EXPECT_EQ(to_hex(run.output), to_hex(plain)) << v.name << " capacity " << cap;
      }
    }
  }
}

// Encoded data of 0 to 64 KB and random bit strings, each decoded by
// decode_step for the reference.
TEST(BufferCalls, GiveTheStepsBytesForEveryStream) {
  std::mt19937 rng(23);
  for (int trial = 0; trial < 120; ++trial) {
    const std::size_t n = trial < 40 ? std::size_t(trial) : rng() % (64 * 1024 + 1);
    const bool encoded = trial % 2 == 0;
    const Bytes stream = encoded ? encode(compressible(rng, n), random_split(rng(), 300))
                                 : random_stream(rng, n / 4);
    const Bytes want = decode(stream, random_split(rng(), 50));
    ASSERT_EQ(decode_into(stream, std::uint32_t(want.size()), want), want.size())
        << "trial " << trial;
    const ProtocolRun run =
        run_buffer(mivo_decode_buffer, stream, random_split(rng(), 1 + rng() % 5000),
                   random_split(rng(), 1 + rng() % 9000));
    ASSERT_EQ(run.output, want) << "trial " << trial;
  }
}

// A short buffer holds exactly the prefix and the call still tells the
// whole length, at every capacity near the end and at the start, where a
// match may reach before the first byte.
TEST(MivoDecode, ShortBufferHoldsThePrefixAndTellsTheLength) {
  std::mt19937 rng(29);
  for (int trial = 0; trial < 40; ++trial) {
    const Bytes stream = trial % 2 == 0 ? encode(compressible(rng, 1 + rng() % 3000))
                                        : random_stream(rng, 1 + rng() % 600);
    const Bytes want = decode(stream);
    const std::uint32_t size = std::uint32_t(want.size());
    for (std::uint32_t cap = 0; cap <= size + 3; ++cap) {
      if (cap < 40 || cap + 40 > size || cap % 97 == 0) {
        ASSERT_EQ(decode_into(stream, cap, want), size) << "trial " << trial << " cap " << cap;
      }
    }
  }
}

TEST(MivoDecode, StreamOfMatchesGivesEightBytesEach) {
  const Bytes stream(1000, 0xFF);
  EXPECT_EQ(mivo_decode(stream.data(), std::uint32_t(stream.size()), nullptr, 0), 8000u);
  EXPECT_EQ(decode_into(stream, 8000, Bytes(8000, 0)), 8000u);
}

TEST(MivoDecode, TooLongStreamWritesNothing) {
  // The call must answer from the length alone: it is handed far fewer
  // bytes than it is told.
  const std::uint8_t in[1] = {0xFF};
  std::uint8_t out[4] = {kPoison, kPoison, kPoison, kPoison};
  EXPECT_EQ(mivo_decode(in, MIVO_DECODE_MAX_INPUT + 1, out, sizeof out), MIVO_DECODE_TOO_LONG);
  EXPECT_EQ(mivo_decode(in, 0xFFFFFFFFu, out, sizeof out), MIVO_DECODE_TOO_LONG);
  EXPECT_EQ(out[0], kPoison);
  static_assert(8ull * MIVO_DECODE_MAX_INPUT < MIVO_DECODE_TOO_LONG, "every length fits");
  static_assert(8ull * (MIVO_DECODE_MAX_INPUT + 1ull) > 0xFFFFFFFFull, "the largest that fits");
}

// Every capacity from one byte up and every cut of the input, the smallest
// ones on every short stream.
TEST(DecodeBuffer, GivesTheSameBytesForAnyCapacityAndSplit) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 60; ++trial) {
    const Bytes stream =
        trial % 2 == 0 ? encode(compressible(rng, rng() % 2000)) : random_stream(rng, rng() % 300);
    const Bytes want = decode(stream);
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
    std::uint32_t len = stream.empty() ? 0 : split(stream.size());
    for (int calls = 0;; ++calls) {
      ASSERT_LT(calls, 100000) << "trial " << trial;
      CodecResult r;
      if (rng() % 3 == 0) {
        std::uint8_t byte = 0;
        r = decode_step(&state, &byte, stream.data() + pos, len, nullptr);
        if (r == CODEC_OUTPUT_FULL) {
          got.push_back(byte);
        }
      } else {
        Bytes out(1 + rng() % 100);
        std::uint32_t written = 0;
        r = mivo_decode_buffer(&state, out.data(), std::uint32_t(out.size()), stream.data() + pos,
                               len, &written);
        got.insert(got.end(), out.begin(), out.begin() + written);
      }
      if (r == CODEC_DONE) {
        break;
      }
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
  std::uint32_t written = 7;
  EXPECT_EQ(mivo_decode_buffer(&state, out, sizeof out, nullptr, 0, &written), CODEC_DONE);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(out[0], kPoison);
}

TEST(DecodeBuffer, NoRoomStoresNothingAndAnswersFull) {
  const Bytes stream = from_hex("c2 00");  // "a"
  CodecState state{};
  std::uint8_t out[1] = {kPoison};
  std::uint32_t written = 7;
  EXPECT_EQ(mivo_decode_buffer(&state, out, 0, stream.data(), 2, &written), CODEC_OUTPUT_FULL);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(out[0], kPoison);
  // Nothing was taken either: with room, the byte comes.
  EXPECT_EQ(mivo_decode_buffer(&state, out, 1, stream.data(), 2, &written), CODEC_OUTPUT_FULL);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(out[0], 'a');
}

}  // namespace
