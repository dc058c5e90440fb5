// SPDX-License-Identifier: MIT
// mivo_encode_pieces_best: the smallest stream in pieces that each decode
// alone, held against an exhaustive search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "pieces.h"
#include "samples.h"

namespace {

const std::uint32_t kPieceSizes[] = {8, 24, 128, 1000, 2048, 65536};

TEST(EncodePiecesBest, EveryPieceDecodesAloneAndTheStreamWhole) {
  std::vector<Bytes> inputs = sample_inputs();
  std::mt19937 rng(61);
  for (int i = 0; i < 20; ++i) {
    inputs.push_back(mixed_data(rng, rng() % 5000));
  }
  for (const Bytes& input : inputs) {
    for (const std::uint32_t piece : kPieceSizes) {
      const Pieced p = pieced(mivo_encode_pieces_best, input, piece);
      ASSERT_TRUE(keeps_the_rules(p, input, piece, mivo_encode_best))
          << input.size() << " bytes in pieces of " << piece;
    }
  }
}

// The fewest bits of the codes that make piece[from..) after piece[0..from)
// when `literals` literals came before, trying every literal and every
// match (distance 1 to 16 within the piece, length 1 to 8, which may exceed
// the distance) at each position; with `whole_bytes` only a parse whose
// literals are a multiple of 8 counts. `fewest` remembers each state.
std::int64_t fewest_bits(const Bytes& piece, std::size_t from, unsigned literals, bool whole_bytes,
                         std::vector<std::int64_t>& fewest) {
  constexpr std::int64_t kNone = std::int64_t(1) << 40;
  if (from == piece.size()) {
    return !whole_bytes || literals % 8 == 0 ? 0 : kNone;
  }
  std::int64_t& known = fewest[from * 8 + literals % 8];
  if (known >= 0) {
    return known;
  }
  std::int64_t best = 9 + fewest_bits(piece, from + 1, literals + 1, whole_bytes, fewest);
  for (std::size_t d = 1; d <= 16 && d <= from; ++d) {
    for (std::size_t l = 1; l <= 8 && from + l <= piece.size(); ++l) {
      if (piece[from + l - 1 - d] != piece[from + l - 1]) {
        break;
      }
      best = std::min(best, 8 + fewest_bits(piece, from + l, literals, whole_bytes, fewest));
    }
  }
  known = best;
  return best;
}

// The fewest bytes of any stream of `input` in pieces of `piece` bytes
// with the two rules: each piece alone, each but the last in whole bytes.
std::size_t fewest_bytes(const Bytes& input, std::uint32_t piece) {
  std::size_t bytes = 0;
  for (std::size_t from = 0; from < input.size(); from += piece) {
    const bool last = input.size() - from <= piece;
    const Bytes part(input.begin() + std::ptrdiff_t(from),
                     last ? input.end() : input.begin() + std::ptrdiff_t(from + piece));
    std::vector<std::int64_t> fewest(part.size() * 8, -1);
    bytes += std::size_t((fewest_bits(part, 0, 0, !last, fewest) + 7) / 8);
  }
  return bytes;
}

// Every input of up to 12 bytes over two letters, runs of zeros, and
// random inputs of up to 48 bytes over three letters, in pieces of 8 to 24.
TEST(EncodePiecesBest, WritesTheFewestBytesOfAnyStreamInSuchPieces) {
  std::vector<Bytes> inputs;
  for (std::size_t n = 1; n <= 12; ++n) {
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
  std::mt19937 rng(67);
  for (int i = 0; i < 4000; ++i) {
    Bytes b(1 + rng() % 48);
    for (std::uint8_t& c : b) {
      c = std::uint8_t("abc"[rng() % 3]);
    }
    inputs.push_back(b);
  }
  std::size_t below_the_default = 0;
  for (const Bytes& input : inputs) {
    for (const std::uint32_t piece : {8u, 16u, 24u}) {
      const Pieced p = pieced(mivo_encode_pieces_best, input, piece);
      ASSERT_TRUE(keeps_the_rules(p, input, piece, mivo_encode_best)) << to_hex(input);
      ASSERT_EQ(p.stream.size(), fewest_bytes(input, piece)) << to_hex(input) << " " << piece;
      const std::uint32_t by_default =
          mivo_encode_pieces(input.data(), std::uint32_t(input.size()), piece, nullptr, 0, nullptr);
      ASSERT_LE(p.stream.size(), by_default) << to_hex(input) << " " << piece;
      below_the_default += p.stream.size() < by_default ? 1 : 0;
    }
  }
  EXPECT_GT(below_the_default, 1000u);
}

// Long pieces go through the search's halving: the stream is still the
// fewest bytes, as a search over the whole piece finds them.
TEST(EncodePiecesBest, APieceOfThousandsOfBytesIsAsSmallAsTheSearchFinds) {
  std::mt19937 rng(71);
  for (const std::size_t n : {600u, 4100u}) {
    const Bytes input = compressible(rng, n);
    for (const std::uint32_t piece : {72u, 512u, 4096u}) {
      const Pieced p = pieced(mivo_encode_pieces_best, input, piece);
      ASSERT_TRUE(keeps_the_rules(p, input, piece, mivo_encode_best)) << n << " " << piece;
      EXPECT_EQ(p.stream.size(), fewest_bytes(input, piece)) << n << " " << piece;
    }
  }
}

TEST(EncodePiecesBest, EmptyOneAndBadPieces) {
  std::uint32_t offsets[2] = {0xDEADBEEFu, 0xDEADBEEFu};
  EXPECT_EQ(mivo_encode_pieces_best(nullptr, 0, 8, nullptr, 0, offsets), 0u);
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], 0xDEADBEEFu);
  std::mt19937 rng(73);
  const Bytes input = mixed_data(rng, 300);
  const Pieced one = pieced(mivo_encode_pieces_best, input, 304);
  EXPECT_EQ(to_hex(one.stream), to_hex(one_shot(mivo_encode_best, input)));
  std::uint8_t out[4] = {kPoison, kPoison, kPoison, kPoison};
  for (const std::uint32_t piece : {0u, 4u, 20u}) {
    EXPECT_EQ(mivo_encode_pieces_best(input.data(), 300, piece, out, sizeof out, nullptr), 0u);
    EXPECT_EQ(out[0], kPoison);
  }
  const Bytes random = random_stream(rng, 90000);
  const Pieced big = pieced(mivo_encode_pieces_best, random, 8);
  ASSERT_TRUE(keeps_the_rules(big, random, 8, mivo_encode_best));
  EXPECT_EQ(big.stream.size(), MIVO_ENCODE_BOUND(random.size()));
}

}  // namespace
