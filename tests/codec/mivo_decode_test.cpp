// SPDX-License-Identifier: MIT
// mivo_decode, and both decoder buffer calls against the step.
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

}  // namespace
