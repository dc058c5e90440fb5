// SPDX-License-Identifier: MIT
// mivo_encode_step_best: the smallest streams the format allows.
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
TEST(KnownStreams, BestEncoderWritesEachOfItsOwn) {
  for (const BestVector& v : kBestVectors) {
    const Bytes input = to_bytes(v.plain);
    const Bytes expected = pack_codes(v.codes, v.plain);
    EXPECT_EQ(to_hex(encode(input, whole(), mivo_encode_step_best)), to_hex(expected)) << v.name;
    EXPECT_EQ(to_hex(encode(input, bytewise(), mivo_encode_step_best)), to_hex(expected)) << v.name;
  }
}

// The fewest bits any parse of `in` takes, found by a shortest-path search
// over every parse: a literal is 9 bits, a match 8 bits for any length 1 to
// 8 and any distance 1 to 16 inside what is already out, a match that runs
// into the bytes it repeats included.
std::size_t shortest_parse_bits(const Bytes& in) {
  const std::size_t n = in.size();
  std::vector<std::size_t> cost(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    std::size_t c = 9 + cost[i + 1];
    for (std::size_t d = 1; d <= 16 && d <= i; ++d) {
      for (std::size_t m = 0; m < 8 && i + m < n && in[i + m] == in[i + m - d];) {
        ++m;
        c = std::min(c, 8 + cost[i + m]);
      }
    }
    cost[i] = c;
  }
  return cost[0];
}

// The bits a stream's whole codes take, read from the codes themselves.
std::size_t code_bits(const Bytes& stream) {
  const std::size_t total = 8 * stream.size();
  std::size_t at = 0;
  for (;;) {
    const bool match = at < total && ((stream[at / 8] >> (at % 8)) & 1) != 0;
    const std::size_t width = match ? 8 : 9;
    if (total - at < width) {
      return at;
    }
    at += width;
  }
}

TEST(BestEncoder, ReachesTheShortestParseOfSmallInputs) {
  std::mt19937 rng(2027);
  for (int trial = 0; trial < 6000; ++trial) {
    const Bytes input = random_bytes(rng, std::size_t(trial % 301), 1 + trial % 4);
    const Bytes stream = encode(input, whole(), mivo_encode_step_best);
    ASSERT_EQ(code_bits(stream), shortest_parse_bits(input))
        << "trial " << trial << " input " << std::string(input.begin(), input.end());
    ASSERT_EQ(decode(stream, whole(), decode_step), input) << "trial " << trial;
  }
}

TEST(BestEncoder, ReachesTheShortestParseOfLongInputs) {
  for (const Bytes& input : sample_inputs()) {
    const Bytes stream = encode(input, whole(), mivo_encode_step_best);
    ASSERT_EQ(code_bits(stream), shortest_parse_bits(input)) << "input of " << input.size();
    ASSERT_EQ(decode(stream, bytewise(), decode_step), input) << "input of " << input.size();
    ASSERT_LE(stream.size(), encode(input, whole(), encode_step).size());
  }
}

TEST(BestEncoder, ReachesTheShortestParseOfRealFiles) {
  const std::vector<std::pair<std::string, Bytes>> files = real_files();
  if (files.empty()) {
    GTEST_SKIP() << "no files to read: set MIVO_CORPUS to a folder of sample files";
  }
  for (const auto& [name, input] : files) {
    const Bytes stream = encode(input, whole(), mivo_encode_step_best);
    EXPECT_EQ(code_bits(stream), shortest_parse_bits(input)) << name;
    EXPECT_EQ(decode(stream, whole(), decode_step), input) << name;
  }
}

}  // namespace
