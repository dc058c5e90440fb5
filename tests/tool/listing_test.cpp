// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>

#include "listing.h"

namespace {

TEST(Listing, StartsWithTheSizeLineEvenPastFourGibibytes) {
  EXPECT_EQ(listing_start(0), "/* 0byte(0.0KB) */\n");
  EXPECT_EQ(listing_start((std::uint64_t(5) << 30) + 512), "/* 5368709632byte(5242880.5KB) */\n");
}

// Every byte value, and pieces that begin and end anywhere on a line.
TEST(Listing, EntriesBreakTheLineAfterEverySixteenth) {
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

// The whole text is the size line and the entries, with no line end after
// a last line that is not full.
TEST(Listing, WholeTextOfAStream) {
  const std::uint8_t hello[] = {0x90, 0x94, 0x61, 0x0b, 0xf0, 0x86, 0x05, 0x48, 0x73, 0xa3, 0x10};
  EXPECT_EQ(listing_text(hello, sizeof hello),
            "/* 11byte(0.0KB) */\n0x90,0x94,0x61,0x0b,0xf0,0x86,0x05,0x48,0x73,0xa3,0x10,");
  EXPECT_EQ(listing_text(nullptr, 0), "/* 0byte(0.0KB) */\n");
}

}  // namespace
