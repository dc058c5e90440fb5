// SPDX-License-Identifier: MIT
// mivo_decode in place: a stream copied to the end of a buffer of the
// decoded size plus the margin that NAME.h gives (<array>_INPLACE_MARGIN,
// tool/inplace.h) unpacks into the buffer's start, on the path this build
// of the platform switches takes; and the margin is exact for that path:
// with one byte less the stored output overruns input still to be read,
// which then mostly decodes wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "decoder.h"
#include "drive.h"
#include "encoder.h"
#include "inplace.h"
#include "platform.h"
#include "samples.h"

namespace {

// The path of mivo_decode in this build.
constexpr DecodePath kThisPath = MIVO_WORDS ? DecodePath::words : DecodePath::codes;

// mivo_decode of `stream` copied to the end of a buffer of exactly
// `want.size() + margin` bytes (its own block, for the address sanitizer);
// whether it gave `want`.
bool decodes_in_place(const Bytes& stream, const Bytes& want, std::uint64_t margin) {
  const std::size_t size = want.size() + std::size_t(margin);
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size + 1]);
  std::uint8_t* const in = buffer.get() + size - stream.size();
  std::copy(stream.begin(), stream.end(), in);
  const std::uint32_t n =
      mivo_decode(in, std::uint32_t(stream.size()), buffer.get(), std::uint32_t(want.size()));
  return n == want.size() && std::equal(want.begin(), want.end(), buffer.get());
}

// The margin fed in pieces of every size gives the margin of the whole.
std::uint64_t margin_in_pieces(const Bytes& stream, std::uint64_t decoded, DecodePath path,
                               std::uint32_t seed) {
  InplaceMargin margin(stream.size(), decoded);
  const Sizes split = random_split(seed, 1 + seed % 40);
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = split(stream.size() - at);
    margin.feed(stream.data() + at, n);
    at += n;
  }
  return margin.margin(path);
}

// Of the streams decoded with one byte less than their margin: how many,
// and how many of them decoded wrong.
struct OneLess {
  int tried = 0;
  int wrong = 0;
};

// Checks `stream` in place: with the header's margin, with this path's
// own, and with one byte less than this path's own wherever the stream
// still fits in the buffer, counted in `less`. That one overruns input
// still to be read, but decodes right all the same where the byte stored
// over it agrees with it in the bits still to be read, often just one or
// two of the byte that ends one code and begins the next.
void check_in_place(const Bytes& stream, const std::string& what, OneLess& less) {
  const Bytes want = decode(stream);
  const std::uint64_t header = inplace_margin(stream.data(), stream.size(), want.size());
  InplaceMargin margin(stream.size(), want.size());
  margin.feed(stream.data(), stream.size());
  const std::uint64_t own = margin.margin(kThisPath);
  EXPECT_EQ(margin.margin(), header) << what;
  EXPECT_LE(own, header) << what;
  EXPECT_EQ(margin_in_pieces(stream, want.size(), kThisPath, std::uint32_t(stream.size())), own)
      << what;
  EXPECT_TRUE(decodes_in_place(stream, want, header)) << what << ", margin " << header;
  EXPECT_TRUE(decodes_in_place(stream, want, own)) << what << ", this path's margin " << own;
  // One byte less, where the stream still fits before the buffer's end.
  if (own != 0 && stream.size() <= want.size() + own - 1) {
    ++less.tried;
    less.wrong += decodes_in_place(stream, want, own - 1) ? 0 : 1;
  }
}

// Most of the streams that one byte less overruns decode wrong.
void expect_mostly_wrong(const OneLess& less, int at_least) {
  EXPECT_GE(less.tried, at_least);
  EXPECT_GE(2 * less.wrong, less.tried) << less.wrong << " of " << less.tried;
  std::printf("one byte less: %d of %d streams decode wrong\n", less.wrong, less.tried);
}

TEST(MivoDecodeInPlace, UnpacksEverySampleWithTheHeadersMarginAndNotWithOneByteLess) {
  OneLess less;
  for (const Bytes& input : sample_inputs()) {
    const std::string what = "sample of " + std::to_string(input.size()) + " bytes";
    check_in_place(encode(input), what, less);
    check_in_place(encode(input, whole(), mivo_encode_step_best), what + ", best", less);
  }
  expect_mostly_wrong(less, 10);
}

// Real files (samples.h): the folder MIVO_CORPUS names, whole (the
// Canterbury and Calgary files, say), else a few of the system's. Only a
// corpus is known to hold streams that one byte less overruns.
TEST(MivoDecodeInPlace, UnpacksRealFilesWithTheHeadersMargin) {
  const std::vector<std::pair<std::string, Bytes>> files = real_files();
  if (files.empty()) {
    GTEST_SKIP() << "no files to read: set MIVO_CORPUS to a folder of sample files";
  }
  OneLess less;
  for (const auto& [name, input] : files) {
    check_in_place(encode(input), name, less);
  }
  if (std::getenv("MIVO_CORPUS") != nullptr) {
    expect_mostly_wrong(less, 1);
  }
}

// Fuzzed inputs: encoded data of every kind, short and long, and random
// bit strings, whose matches reach before the start, repeat past their
// distance, and whose output may be shorter than the stream.
TEST(MivoDecodeInPlace, UnpacksFuzzedStreamsWithTheHeadersMargin) {
  std::mt19937 rng(53);
  OneLess less;
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t n = trial < 60 ? std::size_t(trial) : rng() % 30000;
    const Bytes stream = trial % 3 == 2 ? random_stream(rng, n / 4) : encode(compressible(rng, n));
    check_in_place(stream, "trial " + std::to_string(trial), less);
  }
  expect_mostly_wrong(less, 100);
}

}  // namespace
