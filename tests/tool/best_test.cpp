// SPDX-License-Identifier: MIT
// What --best minimises, held against an exhaustive search: the fewest
// bytes of any stream that decodes to the input with matches (distance 1
// to 16, length 1 to 8, the length may exceed the distance) that copy only
// bytes already decoded. A match that reaches before the first byte
// decodes too, as zeros, but only a damaged stream has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "drive.h"
#include "encoder.h"
#include "pump.h"

namespace {

// The stream the tool writes with --best.
Bytes best_stream(const Bytes& input) {
  Bytes out(MIVO_ENCODE_BOUND(input.size()));
  MemorySource source(input.data(), input.size());
  MemorySink sink(out.data(), out.size());
  pump(mivo_encode_buffer_best, source, sink);
  out.resize(std::size_t(sink.written()));
  return out;
}

// The fewest bits of the codes that make input[from..) after input[0..from),
// trying every literal and every match at each position; `before_start`
// also lets a match reach before the first byte, where the decoder reads
// zeros. `fewest` remembers what each position has cost.
long fewest_bits(const Bytes& input, std::size_t from, bool before_start,
                 std::vector<long>& fewest) {
  if (from == input.size()) {
    return 0;
  }
  if (fewest[from] >= 0) {
    return fewest[from];
  }
  long best = 9 + fewest_bits(input, from + 1, before_start, fewest);
  for (std::size_t d = 1; d <= 16; ++d) {
    if (d > from && !before_start) {
      break;
    }
    for (std::size_t l = 1; l <= 8 && from + l <= input.size(); ++l) {
      // The byte d back as the decoder sees it: what it has made so far
      // (the input itself), or a zero before the start.
      const std::size_t at = from + l - 1;
      const std::uint8_t source = at >= d ? input[at - d] : 0;
      if (source != input[at]) {
        break;
      }
      best = std::min(best, 8 + fewest_bits(input, from + l, before_start, fewest));
    }
  }
  fewest[from] = best;
  return best;
}

std::size_t fewest_bytes(const Bytes& input, bool before_start) {
  std::vector<long> fewest(input.size(), -1);
  return std::size_t((fewest_bits(input, 0, before_start, fewest) + 7) / 8);
}

// Whether every match of `stream` copies only bytes already decoded.
bool matches_stay_after_the_start(const Bytes& stream) {
  std::uint64_t bits = 0;
  int count = 0;
  std::size_t made = 0;
  std::size_t next = 0;
  for (;;) {
    while (count < 9 && next < stream.size()) {
      bits |= std::uint64_t(stream[next++]) << count;
      count += 8;
    }
    if ((bits & 1) != 0 && count >= 8) {
      const std::size_t distance = std::size_t((bits >> 1) & 15) + 1;
      if (distance > made) {
        return false;
      }
      made += std::size_t((bits >> 5) & 7) + 1;
      bits >>= 8;
      count -= 8;
    } else if ((bits & 1) == 0 && count >= 9) {
      ++made;
      bits >>= 9;
      count -= 9;
    } else {
      return true;
    }
  }
}

// Every input of up to 7 bytes over two letters, runs of zeros, and random
// short inputs over three letters.
std::vector<Bytes> short_inputs() {
  std::vector<Bytes> inputs;
  for (std::size_t n = 1; n <= 7; ++n) {
    for (unsigned pattern = 0; pattern < (1u << n); ++pattern) {
      Bytes b(n);
      for (std::size_t i = 0; i < n; ++i) {
        b[i] = (pattern >> i & 1) != 0 ? 'b' : 'a';
      }
      inputs.push_back(b);
    }
  }
  for (std::size_t n = 1; n <= 40; ++n) {
    inputs.emplace_back(n, 0);
  }
  std::mt19937 rng(27);
  for (int i = 0; i < 3000; ++i) {
    Bytes b(1 + rng() % 24);
    for (std::uint8_t& c : b) {
      c = std::uint8_t("abc"[rng() % 3]);
    }
    inputs.push_back(b);
  }
  return inputs;
}

TEST(Best, WritesTheFewestBytesOfAnyStreamWhoseMatchesStayAfterTheStart) {
  std::size_t smaller_by_reaching_before = 0;
  for (const Bytes& input : short_inputs()) {
    const Bytes stream = best_stream(input);
    ASSERT_EQ(decode(stream), input) << to_hex(input);
    ASSERT_TRUE(matches_stay_after_the_start(stream)) << to_hex(input);
    ASSERT_EQ(stream.size(), fewest_bytes(input, false)) << to_hex(input);
    smaller_by_reaching_before += fewest_bytes(input, true) < stream.size() ? 1 : 0;
  }
  // The streams --best leaves out are real and often smaller.
  EXPECT_GT(smaller_by_reaching_before, 0u);
}

// Eight zeros: --best writes a literal and a match of seven at distance
// one, while the one byte e1, a match of eight at distance one before any
// byte, decodes to the same zeros.
TEST(Best, LeavesOutAMatchBeforeTheFirstByte) {
  const Bytes zeros(8, 0);
  EXPECT_EQ(to_hex(best_stream(zeros)), "00 82 01");
  EXPECT_EQ(decode(from_hex("e1")), zeros);
  EXPECT_EQ(fewest_bytes(zeros, true), 1u);
}

}  // namespace
