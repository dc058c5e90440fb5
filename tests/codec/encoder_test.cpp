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
using Resumable = CodecResult (*)(CodecState*, std::uint8_t*, std::uint32_t, const std::uint8_t*,
                                  std::uint32_t, std::uint32_t*);

// Each buffer call with the step whose stream it must write.
struct Encoder {
  const char* name;
  OneShot one_shot;
  Resumable resumable;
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

// How a caller of the resumable calls fares: the pieces and the output
// capacities it used, and everything the protocol promises on the way.
struct Resumed {
  Bytes stream;
  int full_returns = 0;
};

// Drives `fn` over `input` in pieces of sizes from `piece`, with an output
// buffer of a capacity from `cap` for each call. Each piece and each
// output buffer is a heap block of exactly its size, so that the address
// sanitizer catches a read or write past it.
Resumed resume(Resumable fn, const Bytes& input, const std::function<std::uint32_t()>& piece,
               const std::function<std::uint32_t()>& cap) {
  Resumed r;
  CodecState state{};
  std::size_t pos = 0;
  std::uint32_t len = 0;
  std::unique_ptr<std::uint8_t[]> in;
  const auto next_piece = [&] {
    const std::size_t left = input.size() - pos;
    const std::uint32_t want = piece();
    len = std::uint32_t(want < left ? want : left);
    in.reset(len == 0 ? nullptr : new std::uint8_t[len]);
    std::copy(input.begin() + std::ptrdiff_t(pos), input.begin() + std::ptrdiff_t(pos + len),
              in.get());
  };
  next_piece();
  for (std::size_t calls = 0;; ++calls) {
    if (calls > 16 * input.size() + 64) {
      ADD_FAILURE() << "the calls do not finish";
      return r;
    }
    const std::uint32_t out_cap = cap();
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[out_cap]);
    std::fill(out.get(), out.get() + out_cap, kPoison);
    std::uint32_t written = out_cap + 1;
    const CodecResult result = fn(&state, out.get(), out_cap, in.get(), len, &written);
    EXPECT_LE(written, out_cap);
    if (written > out_cap) {
      return r;
    }
    r.stream.insert(r.stream.end(), out.get(), out.get() + written);
    if (result == CODEC_OUTPUT_FULL) {
      EXPECT_EQ(written, out_cap) << "OUTPUT_FULL with room left";
      ++r.full_returns;
    } else if (result == CODEC_NEED_INPUT) {
      EXPECT_NE(len, 0u) << "NEED_INPUT after the end of input";
      pos += len;
      next_piece();
    } else {
      EXPECT_EQ(result, CODEC_DONE);
      EXPECT_EQ(len, 0u) << "DONE before the end of input";
      return r;
    }
  }
}

std::function<std::uint32_t()> random_size(std::mt19937& rng, std::uint32_t largest) {
  return [&rng, largest] { return 1 + std::uint32_t(rng() % largest); };
}

std::function<std::uint32_t()> fixed_size(std::uint32_t n) {
  return [n] { return n; };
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
        std::function<std::uint32_t()> piece;
        std::function<std::uint32_t()> cap;
      };
      const Way ways[] = {
          {"whole, room for all", fixed_size(std::uint32_t(n) + 1), fixed_size(size + 1)},
          {"whole, one byte out", fixed_size(std::uint32_t(n) + 1), fixed_size(1)},
          {"byte by byte, room for all", fixed_size(1), fixed_size(size + 1)},
          {"byte by byte, one byte out", fixed_size(1), fixed_size(1)},
          {"small pieces", random_size(rng, 40), random_size(rng, 40)},
          {"large pieces", random_size(rng, 70000), random_size(rng, 20000)},
          {"exact room", random_size(rng, 1000), fixed_size(size == 0 ? 1 : size)},
      };
      for (const Way& way : ways) {
        const Resumed r = resume(e.resumable, input, way.piece, way.cap);
        ASSERT_EQ(to_hex(r.stream), to_hex(expected)) << e.name << " " << n << " " << way.name;
      }
    }
  }
}

// A record of arbitrary bytes, as firmware may hand over one it never
// zeroed: the resumable calls stay inside the record and the buffers
// (each a heap block of its exact size, which the address sanitizer
// guards) and still reach CODEC_DONE within a bounded number of calls.
TEST(EncodeBuffer, ResumableFromArbitraryRecordStaysInsideItsBuffersAndEnds) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 2000; ++trial) {
    const Encoder& e = kEncoders[trial % 2];
    const std::unique_ptr<CodecState> state(new CodecState);
    auto* raw = reinterpret_cast<unsigned char*>(state.get());
    for (std::size_t i = 0; i < sizeof(CodecState); ++i) {
      raw[i] = static_cast<unsigned char>(rng());
    }
    if (trial % 3 == 0) {
      // Small values, which reach more of the paths than wild ones.
      state->in_pos %= 40;
      state->mark %= 9;
      state->filled %= 25;
      state->code_len %= 17;
    }
    const Bytes input = mixed_data(rng, rng() % 200);
    std::size_t pos = 0;
    CodecResult r = CODEC_NEED_INPUT;
    int calls = 0;
    for (; r != CODEC_DONE && calls < 2000; ++calls) {
      const std::uint32_t len =
          pos < input.size() ? std::uint32_t(1 + rng() % (input.size() - pos)) : 0;
      const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[len + 1]);
      std::copy(input.begin() + std::ptrdiff_t(pos), input.begin() + std::ptrdiff_t(pos + len),
                in.get());
      const std::uint32_t cap = 1 + std::uint32_t(rng() % 8);
      const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap]);
      std::uint32_t written = 0;
      r = e.resumable(state.get(), out.get(), cap, len != 0 ? in.get() : nullptr, len, &written);
      ASSERT_LE(written, cap) << "trial " << trial;
      if (r == CODEC_NEED_INPUT) {
        pos += len;
      }
    }
    ASSERT_EQ(r, CODEC_DONE) << "trial " << trial << " did not end";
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
