// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>

#include "console.h"
#include "report.h"

namespace {

TEST(Report, KilobytesRoundToTheNearestTenth) {
  const struct {
    std::uint64_t total;
    const char* shown;
  } cases[] = {
      {0, "0.0"},
      {100, "0.1"},
      {512, "0.5"},
      {1023, "1.0"},
      {1024, "1.0"},
      {256, "0.2"},  // 0.25: a half rounds to the even tenth
      {768, "0.8"},  // 0.75
      {std::uint64_t(1) << 32, "4194304.0"},
      {(std::uint64_t(1) << 32) + 512, "4194304.5"},
      {5368709120ULL + 100, "5242880.1"},
      {~std::uint64_t(0), "18014398509481984.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kilobytes(c.total), c.shown) << c.total;
  }
}

TEST(Report, KilobytesAgreeWithTheCLibraryAwayFromHalves) {
  // Below 2^53 the product total * 0.0009765625 is exact, so "%.1f" of it
  // is the reference wherever it cannot hinge on how a tie is broken.
  for (std::uint64_t total = 0; total < (std::uint64_t(1) << 53); total = total * 3 + 7) {
    for (std::uint64_t t = total; t < total + 1100; t += 37) {
      if (t % 512 == 256) {
        continue;
      }
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.1f", double(t) * 0.0009765625);
      ASSERT_EQ(kilobytes(t), expected) << t;
    }
  }
}

TEST(Report, SizeLinesPrintTotalsPastFourGibibytes) {
  const std::uint64_t total = (std::uint64_t(5) << 30) + 512;
  EXPECT_EQ(fill_size(text::done_size, total), "完了 5368709632 byte(5242880.5KB)\n");
  EXPECT_EQ(listing_header(total), "/* 5368709632byte(5242880.5KB) */\n");
}

// Every byte value, and pieces that begin and end anywhere on a line.
TEST(Report, EntriesBreakTheLineAfterEverySixteenth) {
  constexpr int kBytes = 300;
  std::uint8_t bytes[kBytes];
  for (int i = 0; i < kBytes; ++i) {
    bytes[i] = std::uint8_t(i * 11 + i / 256);
  }
  std::string whole;
  append_entries(whole, bytes, kBytes, 0);
  std::string expected;
  for (int i = 0; i < kBytes; ++i) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "0x%02x,", bytes[i]);
    expected += entry;
    if (i % 16 == 15) {
      expected += '\n';
    }
  }
  EXPECT_EQ(whole, expected);
  // Continuing from a later index breaks at the same places.
  for (const std::size_t cut : {1, 5, 15, 16, 17, 32, 299}) {
    std::string pieces;
    append_entries(pieces, bytes, cut, 0);
    append_entries(pieces, bytes + cut, kBytes - cut, cut);
    EXPECT_EQ(pieces, expected) << cut;
  }
}

}  // namespace
