// SPDX-License-Identifier: MIT
// encode_step (encoder.c): its streams and its rule.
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
TEST(KnownStreams, EncoderWritesEachOfItsOwn) {
  for (const StreamVector& v : kStreamVectors) {
    if (v.encoder_writes) {
      const Bytes input = to_bytes(v.plain);
      EXPECT_EQ(to_hex(encode(input, whole(), encode_step)), to_hex(vector_stream(v))) << v.name;
      EXPECT_EQ(to_hex(encode(input, bytewise(), encode_step)), to_hex(vector_stream(v))) << v.name;
    }
  }
}

// The choice rule stated as plainly as possible: at each position the
// lookahead La and the window fill F are what they are when the encoder
// chooses there, and every length and distance is tried.
Bytes model_encode(const Bytes& in) {
  BitPacker packer;
  const long n = long(in.size());
  long p = 0;
  while (p < n) {
    const long la = std::min(8L, n - p);
    const long f = std::min(24L, std::min(n, p + 8));
    const long longest = std::min(la, f - 8);
    long best_m = 0;
    long best_d = 0;
    for (long m = longest; m >= 1 && best_m == 0; --m) {
      for (long d = f - 8; d >= m && best_m == 0; --d) {
        bool equal = true;
        for (long i = 0; i < m; ++i) {
          equal = equal && in[std::size_t(p + i)] == in[std::size_t(p - d + i)];
        }
        if (equal) {
          best_m = m;
          best_d = d;
        }
      }
    }
    if (best_m == 0) {
      packer.literal(in[std::size_t(p)]);
      p += 1;
    } else {
      packer.match(int(best_d), int(best_m));
      p += best_m;
    }
  }
  return packer.bytes();
}

TEST(Encoder, ChoosesLikeThePlainModelOfTheRule) {
  std::mt19937 rng(2026);
  for (int trial = 0; trial < 4000; ++trial) {
    const std::size_t n = std::size_t(trial % 301);
    const int alphabet = 1 + trial % 5;
    const Bytes input = random_bytes(rng, n, alphabet);
    ASSERT_EQ(to_hex(encode(input, whole(), encode_step)), to_hex(model_encode(input)))
        << "trial " << trial << " input " << std::string(input.begin(), input.end());
  }
}

// Long inputs reach the steady state, where the window is full and the
// lookahead is never short, with every byte value and every length of match.
TEST(Encoder, ChoosesLikeThePlainModelOnLongInputs) {
  for (const Bytes& input : sample_inputs()) {
    ASSERT_EQ(encode(input, whole(), encode_step), model_encode(input))
        << "input of " << input.size();
  }
}

TEST(Encoder, HandsOverOnlyCompleteBytes) {
  // Each byte handed over at CODEC_OUTPUT_FULL must already be its final
  // value: the plain model's stream, byte for byte, proves no later bit was
  // meant for it.
  std::mt19937 rng(11);
  for (int trial = 0; trial < 200; ++trial) {
    const Bytes input = random_bytes(rng, 1 + rng() % 200, 1 + trial % 3);
    CodecState state{};
    std::uint8_t out = 0;
    Bytes handed;
    std::size_t pos = 0;
    CodecResult r;
    do {
      r = encode_step(&state, &out, input.data() + pos, pos < input.size() ? 1 : 0, nullptr);
      if (r == CODEC_OUTPUT_FULL) {
        handed.push_back(out);
        EXPECT_EQ(state.out_pos, 0u);
        EXPECT_EQ(state.out_bit, 0);
      } else if (r == CODEC_NEED_INPUT) {
        ++pos;
      }
    } while (r != CODEC_DONE);
    const Bytes model = model_encode(input);
    ASSERT_EQ(handed.size() + 1, model.size());
    EXPECT_TRUE(std::equal(handed.begin(), handed.end(), model.begin()));
  }
}

}  // namespace
