// SPDX-License-Identifier: MIT
// mivo_encode_pieces: the stream in pieces that each decode alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "pieces.h"
#include "samples.h"

namespace {

// The piece sizes every input is cut into: the smallest, a few odd
// multiples of 8, a display page and band, and sizes past most inputs.
const std::uint32_t kPieceSizes[] = {8, 24, 128, 1000, 2048, 65536};

TEST(EncodePieces, EveryPieceDecodesAloneAndTheStreamWhole) {
  std::vector<Bytes> inputs = sample_inputs();
  std::mt19937 rng(41);
  for (int i = 0; i < 20; ++i) {
    inputs.push_back(mixed_data(rng, rng() % 5000));
  }
  for (const Bytes& input : inputs) {
    for (const std::uint32_t piece : kPieceSizes) {
      const Pieced p = pieced(mivo_encode_pieces, input, piece);
      ASSERT_TRUE(keeps_the_rules(p, input, piece, mivo_encode))
          << input.size() << " bytes in pieces of " << piece;
    }
  }
}

// A piece's codes are the rule's codes of its bytes alone, except that the
// last few matched bytes (7 at most) may become literals, from the last
// matches backwards, a shortened match keeping its distance.
TEST(EncodePieces, APieceChangesTheRulesCodesOnlyAtItsEnd) {
  std::mt19937 rng(43);
  std::size_t changed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const Bytes input = trial % 2 == 0 ? compressible(rng, 8 * (1 + rng() % 64))
                                       : mixed_data(rng, 8 * (1 + rng() % 64));
    const auto n = std::uint32_t(input.size());
    // Two pieces, so the first has to end on a byte boundary.
    Bytes twice = input;
    twice.push_back('z');
    const Pieced p = pieced(mivo_encode_pieces, twice, n);
    const Reading mine = read_stream(p.stream.data(), p.offsets[1]);
    const Reading rule =
        read_stream(one_shot(mivo_encode, input).data(), one_shot(mivo_encode, input).size());
    std::size_t a = 0;
    std::size_t b = 0;
    unsigned turned = 0;
    while (a < rule.codes.size() && rule.codes[a] == mine.codes[b]) {
      ++a;
      ++b;
    }
    changed += a < rule.codes.size() ? 1 : 0;
    for (; a < rule.codes.size(); ++a) {
      const Code r = rule.codes[a];
      unsigned kept = 0;
      if (b < mine.codes.size() && mine.codes[b] == r) {
        ++b;
        continue;
      }
      ASSERT_NE(r.distance, 0u) << "a literal of the rule changed, trial " << trial;
      if (mine.codes[b].distance == r.distance && mine.codes[b].length < r.length) {
        kept = mine.codes[b++].length;
      }
      for (unsigned i = kept; i < r.length; ++i, ++b) {
        ASSERT_EQ(mine.codes[b].distance, 0u) << "trial " << trial;
        ++turned;
      }
    }
    ASSERT_EQ(b, mine.codes.size()) << "trial " << trial;
    ASSERT_LE(turned, 7u) << "trial " << trial;
  }
  // The rule's codes often need the change.
  EXPECT_GT(changed, 50u);
}

TEST(EncodePieces, AnEmptyInputHasNoPieceAndOneOffset) {
  std::uint32_t offsets[2] = {0xDEADBEEFu, 0xDEADBEEFu};
  std::uint8_t out[1] = {kPoison};
  EXPECT_EQ(mivo_encode_pieces(nullptr, 0, 8, out, sizeof out, offsets), 0u);
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], 0xDEADBEEFu);
  EXPECT_EQ(out[0], kPoison);
  EXPECT_EQ(mivo_encode_pieces(nullptr, 0, 8, nullptr, 0, nullptr), 0u);
}

// One piece, whether the input is shorter than it or exactly as long, is
// mivo_encode's stream.
TEST(EncodePieces, OnePieceIsMivoEncodesStream) {
  std::mt19937 rng(47);
  for (const std::uint32_t n : {1u, 7u, 8u, 100u, 128u, 3000u}) {
    const Bytes input = mixed_data(rng, n);
    for (const std::uint32_t piece : {(n + 7) / 8 * 8, 4096u}) {
      const Pieced p = pieced(mivo_encode_pieces, input, piece);
      EXPECT_EQ(to_hex(p.stream), to_hex(one_shot(mivo_encode, input))) << n << " " << piece;
      EXPECT_EQ(p.offsets, (std::vector<std::uint32_t>{0, std::uint32_t(p.stream.size())}));
    }
  }
}

// Bytes that never repeat within 16 are all literals: each piece of 8k
// bytes is 9k bytes, and the stream is as long as the largest bound.
TEST(EncodePieces, RandomDataIsLiteralsInWholeBytes) {
  Bytes input(1003);
  for (std::size_t i = 0; i < input.size(); ++i) {
    input[i] = std::uint8_t(i * 7);
  }
  for (const std::uint32_t piece : {8u, 16u, 136u}) {
    const Pieced p = pieced(mivo_encode_pieces, input, piece);
    ASSERT_TRUE(keeps_the_rules(p, input, piece, mivo_encode)) << piece;
    for (std::size_t k = 0; k + 2 < p.offsets.size(); ++k) {
      EXPECT_EQ(p.offsets[k + 1] - p.offsets[k], piece / 8 * 9) << piece << " piece " << k;
    }
    EXPECT_EQ(p.stream.size(), MIVO_ENCODE_BOUND(input.size()));
  }
}

// Offsets past 65535 are written as they are.
TEST(EncodePieces, AStreamAbove64KiBHasOffsetsBeyond16Bits) {
  std::mt19937 rng(53);
  const Bytes input = random_stream(rng, 80000);
  const Pieced p = pieced(mivo_encode_pieces, input, 1024);
  ASSERT_TRUE(keeps_the_rules(p, input, 1024, mivo_encode));
  EXPECT_GT(p.offsets[p.offsets.size() - 2], 65535u);
}

TEST(EncodePieces, APieceOfNoMultipleOf8OrAnInputTooLongWritesNothing) {
  const std::uint8_t in[16] = {'a'};
  for (const std::uint32_t piece : {0u, 1u, 7u, 12u, 100u}) {
    std::uint8_t out[4] = {kPoison, kPoison, kPoison, kPoison};
    std::uint32_t offsets[4] = {7, 7, 7, 7};
    EXPECT_EQ(mivo_encode_pieces(in, sizeof in, piece, out, sizeof out, offsets), 0u) << piece;
    EXPECT_EQ(out[0], kPoison) << piece;
    EXPECT_EQ(offsets[0], 7u) << piece;
  }
  std::uint32_t offsets[1] = {7};
  EXPECT_EQ(mivo_encode_pieces(in, MIVO_ENCODE_MAX_INPUT + 1, 8, nullptr, 0, offsets), 0u);
  EXPECT_EQ(offsets[0], 7u);
}

// Every capacity around the stream's size and within its pieces: the
// call returns the full length and the offsets, and a short buffer gets
// exactly the stream's prefix with nothing stored past its end.
TEST(EncodePieces, AShortBufferGetsThePrefixAndTheOffsetsWhole) {
  std::mt19937 rng(59);
  const Bytes input = mixed_data(rng, 700);
  const Pieced p = pieced(mivo_encode_pieces, input, 64);
  for (std::uint32_t cap = 0; cap <= p.stream.size() + 2; ++cap) {
    Bytes out(std::size_t(cap) + 16, kPoison);
    std::vector<std::uint32_t> offsets(p.offsets.size());
    ASSERT_EQ(mivo_encode_pieces(input.data(), std::uint32_t(input.size()), 64, out.data(), cap,
                                 offsets.data()),
              p.stream.size());
    ASSERT_EQ(offsets, p.offsets) << cap;
    const std::size_t stored = cap < p.stream.size() ? cap : p.stream.size();
    ASSERT_TRUE(
        std::equal(p.stream.begin(), p.stream.begin() + std::ptrdiff_t(stored), out.begin()))
        << cap;
    for (std::size_t i = stored; i < out.size(); ++i) {
      ASSERT_EQ(out[i], kPoison) << cap << " at " << i;
    }
  }
}

}  // namespace
