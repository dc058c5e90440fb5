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

// Real files: those of the folder MIVO_CORPUS names (a benchmark corpus,
// say), whole, else a few texts and programs that a Debian system has, in
// name order, each cut at 512 KiB so that the search stays quick.
std::vector<std::pair<std::string, Bytes>> real_files() {
  namespace fs = std::filesystem;
  const char* const corpus_folder = std::getenv("MIVO_CORPUS");
  const bool corpus = corpus_folder != nullptr;
  std::vector<fs::path> folders;
  if (corpus) {
    folders.emplace_back(corpus_folder);
  } else {
    folders = {"/usr/share/common-licenses", "/usr/bin"};
  }
  std::vector<std::pair<std::string, Bytes>> files;
  for (const fs::path& folder : folders) {
    std::error_code error;
    std::vector<fs::path> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) {
      std::error_code size_error;
      if (e.is_regular_file(size_error) && e.file_size(size_error) >= 4096) {
        names.push_back(e.path());
      }
    }
    std::sort(names.begin(), names.end());
    const std::size_t most = corpus ? names.size() : 4;
    for (std::size_t i = 0; i < names.size() && i < most; ++i) {
      Bytes bytes;
      if (read_start(names[i].string(), corpus ? SIZE_MAX : 512 << 10, bytes)) {
        files.emplace_back(names[i].string(), bytes);
      }
    }
  }
  return files;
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
