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

// What a mivo_decode_buffer run gave, or the first broken rule of the protocol.
struct BufferRun {
  Bytes output;
  std::string fault;
};

// Drives mivo_decode_buffer over `stream` cut by `split`, each call with an
// output buffer of `cap()` bytes followed by poison, and checks every
// answer against the protocol.
BufferRun drive_buffer(const Bytes& stream, const Splitter& split,
                       const std::function<std::uint32_t()>& cap) {
  BufferRun run;
  CodecState state{};
  std::size_t pos = 0;
  std::uint32_t len = stream.empty() ? 0 : split(stream.size());
  const std::int64_t limit = 16 * std::int64_t(stream.size()) + 64;
  for (std::int64_t calls = 0; calls <= limit + std::int64_t(8 * stream.size()); ++calls) {
    // Each piece in a block of its own exact size.
    const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[len + 1]);
    std::copy(stream.begin() + std::ptrdiff_t(pos), stream.begin() + std::ptrdiff_t(pos + len),
              in.get());
    const std::uint32_t room = cap();
    Bytes out(room + kGuard, kPoison);
    std::uint32_t written = 0xDEADBEEF;
    const CodecResult r =
        mivo_decode_buffer(&state, out.data(), room, len == 0 ? nullptr : in.get(), len, &written);
    if (written > room) {
      run.fault = "wrote more than the room";
      return run;
    }
    for (std::size_t i = written; i < out.size(); ++i) {
      if (out[i] != kPoison) {
        run.fault = "stored beyond *written";
        return run;
      }
    }
    run.output.insert(run.output.end(), out.begin(), out.begin() + written);
    if (r == CODEC_OUTPUT_FULL) {
      if (written != room) {
        run.fault = "CODEC_OUTPUT_FULL with room left";
        return run;
      }
    } else if (r == CODEC_NEED_INPUT) {
      if (len == 0) {
        run.fault = "CODEC_NEED_INPUT after the end of input";
        return run;
      }
      pos += len;
      const std::size_t left = stream.size() - pos;
      len = left == 0 ? 0 : split(left);
    } else if (r == CODEC_DONE) {
      if (len != 0) {
        run.fault = "CODEC_DONE before the end of input";
      }
      return run;
    } else {
      run.fault = "not a result";
      return run;
    }
  }
  run.fault = "does not finish";
  return run;
}

std::function<std::uint32_t()> fixed_cap(std::uint32_t n) {
  return [n] { return n; };
}

std::function<std::uint32_t()> random_cap(std::uint32_t seed, std::uint32_t largest) {
  auto rng = std::make_shared<std::mt19937>(seed);
  return [rng, largest] { return std::uniform_int_distribution<std::uint32_t>(1, largest)(*rng); };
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
      for (const Splitter& split : {whole(), bytewise()}) {
        const BufferRun run = drive_buffer(stream, split, fixed_cap(cap));
        EXPECT_EQ(run.fault, "") << v.name << " capacity " << cap;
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
    const BufferRun run = drive_buffer(stream, random_split(rng(), 1 + rng() % 5000),
                                       random_cap(rng(), 1 + rng() % 9000));
    ASSERT_EQ(run.fault, "") << "trial " << trial;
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
      for (const Splitter& split : {whole(), bytewise(), random_split(rng(), 7)}) {
        const BufferRun run = drive_buffer(stream, split, fixed_cap(cap));
        ASSERT_EQ(run.fault, "") << "trial " << trial << " cap " << cap;
        ASSERT_EQ(run.output, want) << "trial " << trial << " cap " << cap;
      }
    }
    const BufferRun run = drive_buffer(stream, random_split(rng(), 3), random_cap(rng(), 40));
    ASSERT_EQ(run.fault, "") << "trial " << trial;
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
    const Splitter split = random_split(rng(), 1 + rng() % 300);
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

// A record of arbitrary bytes, as firmware may hand over one it never
// zeroed: no call may reach outside the record and the buffers (heap blocks
// of their exact size, which the address sanitizer guards), and a stream
// driven from it still ends after a bounded output.
TEST(DecodeBuffer, RecordOfArbitraryBytesStaysInsideItsBuffersAndEnds) {
  std::mt19937 rng(37);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::unique_ptr<CodecState> state(new CodecState);
    auto* raw = reinterpret_cast<unsigned char*>(state.get());
    for (std::size_t i = 0; i < sizeof(CodecState); ++i) {
      raw[i] = static_cast<unsigned char>(rng());
    }
    if (trial % 2 == 0) {
      state->in_pos %= 4;
    }
    const std::uint32_t cap = 1 + rng() % 20;
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap]());
    const std::size_t n = rng() % 40;
    const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[n + 1]);
    for (std::size_t i = 0; i < n; ++i) {
      in[i] = std::uint8_t(rng());
    }
    const std::uint32_t piece = 1 + rng() % 5;
    std::size_t pos = 0;
    std::int64_t produced = 0;
    CodecResult r = CODEC_NEED_INPUT;
    int calls = 0;
    for (; r != CODEC_DONE && calls < 5000; ++calls) {
      const std::uint32_t len = std::uint32_t(std::min<std::size_t>(piece, n - pos));
      std::uint32_t written = 0;
      r = mivo_decode_buffer(state.get(), out.get(), cap, len != 0 ? in.get() + pos : nullptr, len,
                             &written);
      ASSERT_LE(written, cap);
      produced += written;
      if (r == CODEC_NEED_INPUT) {
        pos += len;
      }
    }
    ASSERT_EQ(r, CODEC_DONE) << "trial " << trial << " did not end";
    ASSERT_LE(produced, 300 + 8 * std::int64_t(n)) << "trial " << trial;
  }
}

}  // namespace
