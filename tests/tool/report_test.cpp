// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>

#include "console.h"
#include "report.h"

namespace {

// The largest total is just under 18014398509481984 KB, so its rounding carries into the whole
// part; adding a rounding term to the total itself would wrap around.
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
    // Steps of 37 across 1100 bytes try 30 totals spread over a little more than one kilobyte.
    for (std::uint64_t t = total; t < total + 1100; t += 37) {
      // A tie needs 10 * t / 1024 to end in one half, which holds just when t is an odd multiple
      // of 256, such as 256 (0.25) or 768 (0.75).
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
  // 5368709632 bytes; cut to 32 bits it would show as 1073742336.
  const std::uint64_t total = (std::uint64_t(5) << 30) + 512;
  EXPECT_EQ(fill_size(text::done_size, total), "完了 5368709632 byte(5242880.5KB)\n");
}

// 10005 over 10000 is 0.05 percent more, a half that goes up to 0.1, whereas the kilobytes above
// take 0.25 to 0.2. The last case is 2^37 over 2^40, one eighth, with both sizes beyond 32 bits.
TEST(Report, PercentMoreRoundsToTheNearestTenth) {
  const struct {
    std::uint64_t larger;
    std::uint64_t base;
    const char* shown;
  } cases[] = {
      {2, 1, "100.0"},
      {1117, 1000, "11.7"},
      {10005, 10000, "0.1"},
      {10004, 10000, "0.0"},
      {3, 2, "50.0"},
      {5591, 5000, "11.8"},
      {(std::uint64_t(1) << 40) + (std::uint64_t(1) << 37), std::uint64_t(1) << 40, "12.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_more(c.larger, c.base), c.shown) << c.larger << " / " << c.base;
  }
}

}  // namespace
