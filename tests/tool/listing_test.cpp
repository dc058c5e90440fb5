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

// The listings the tool writes, with either line end, and none of the
// texts a stream might start with that differ from one by a character.
TEST(Listing, IsRecognisedOnlyAsTheToolWritesIt) {
  const std::uint8_t abc[] = {0x00, 0x30, 0xb0, 0x98};
  const std::string four = listing_text(abc, 4);
  std::string crlf;
  for (const char c : four) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  for (const std::string& listing : {four, crlf, four.substr(0, 25), listing_text(abc, 0)}) {
    EXPECT_TRUE(starts_as_listing(listing)) << listing;
  }
  for (const std::string& other :
       {std::string(), std::string("/* 4byte(0.0KB) */"), std::string("/* 4byte(0.0KB) */\n"),
        std::string("/* 4byte(0.1KB) */\n0x00,"), std::string("/* 04byte(0.0KB) */\n0x00,"),
        std::string("/* 4byte(0.0KB) */\n0X00,"), std::string("/* 4byte(0.0KB) */\n0x0g,"),
        std::string("/* 4byte(0.0KB) */ \n0x00,"), std::string("/* 0byte(0.0KB) */\n0x00,"),
        std::string("/*4byte(0.0KB) */\n0x00,"),
        std::string("/* 99999999999999999999byte(0.0KB) */\n0x00,"),
        std::string("\x00\x30\xb0\x98", 4)}) {
    EXPECT_FALSE(starts_as_listing(other)) << other;
  }
}

}  // namespace
