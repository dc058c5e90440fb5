// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "header.h"

namespace {

// A run of characters that cannot stand in an identifier becomes one underscore, and none is kept
// at either end: "_hidden." gives "hidden". When nothing is left, or the rest starts with a digit
// or is a reserved word, "asset" supplies the start.
TEST(Header, ArrayNamesComeFromTheFileName) {
  const struct {
    const char* file;
    const char* array;
  } cases[] = {
      {"splash.bmp", "splash_bmp"},
      {"assets/fonts/8x8 font.bin", "asset_8x8_font_bin"},
      {"Logo-2.BMP", "Logo_2_BMP"},
      {"a..b--c", "a_b_c"},
      {"_hidden.", "hidden"},
      {"my__file", "my_file"},
      {"\xe7\x94\xbb\xe5\x83\x8f.bin", "bin"},
      {"\xe7\x94\xbb\xe5\x83\x8f", "asset"},
      {"---", "asset"},
      {"int", "asset_int"},
      {"class", "asset_class"},
      {"NULL", "asset_NULL"},
      {"main", "asset_main"},
      {"folder.d/int", "asset_int"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(array_name_for(c.file), c.array) << c.file;
  }
}

// Whatever bytes a file name holds, the array's name can be used.
TEST(Header, ArrayNamesAreIdentifiersForAnyFileName) {
  // The fixed seed brings a failing name back on the next run.
  std::mt19937 rng(5);
  const std::string alphabet = "aZ_09.-+ \x80\xff/int";
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 7, so the empty name is tried too.
    std::string name(std::size_t(rng() % 8), ' ');
    for (char& c : name) {
      c = rng() % 2 != 0 ? alphabet[rng() % alphabet.size()] : char(rng());
    }
    const std::string array = array_name_for(name);
    ASSERT_TRUE(is_array_name(array)) << name << " gave " << array;
    ASSERT_EQ(array.find("__"), std::string::npos) << name << " gave " << array;
  }
}

TEST(Header, AChosenNameMustBeAnIdentifierAndNoKeyword) {
  for (const char* good : {"x", "logo", "Splash_2", "_x", "int8"}) {
    EXPECT_TRUE(is_array_name(good)) << good;
  }
  // The last four are well formed, so only a check for reserved words can refuse them.
  for (const char* bad :
       {"", "9x", "a-b", "a.b", "a b", "\xc3\xa9", "int", "bool", "and", "NULL"}) {
    EXPECT_FALSE(is_array_name(bad)) << bad;
  }
}

}  // namespace
