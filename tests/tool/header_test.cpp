// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "header.h"

namespace {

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
      {"sin", "asset_sin"},
      {"linux", "asset_linux"},
      {"MIVO_ARRAY_ATTRIBUTES", "asset_MIVO_ARRAY_ATTRIBUTES"},
      {"uint8_t", "asset_uint8_t"},
      {"strip.bin", "asset_strip_bin"},
      {"sine.wav", "sine_wav"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(array_name_for(c.file), c.array) << c.file;
  }
}

// Whatever bytes a file name holds, the array's name can be used.
TEST(Header, ArrayNamesAreIdentifiersForAnyFileName) {
  std::mt19937 rng(5);
  const std::string alphabet = "aZ_09.-+ \x80\xff/int";
  for (int i = 0; i < 20000; ++i) {
    std::string name(std::size_t(rng() % 8), ' ');
    for (char& c : name) {
      c = rng() % 2 != 0 ? alphabet[rng() % alphabet.size()] : char(rng());
    }
    const std::string array = array_name_for(name);
    ASSERT_EQ(refusal_of(array), "") << name << " gave " << array;
    ASSERT_EQ(array.find("__"), std::string::npos) << name << " gave " << array;
  }
}

// Every class of name that would keep a header from compiling after some
// standard C header, in C or in C++, and names beside them that are fine.
TEST(Header, AChosenNameMustCompileAfterAnyStandardHeader) {
  const std::string not_identifier = "it is no C identifier";
  const std::string reserved = "C and C++ reserve it for the compiler and its library";
  const std::string keyword = "it is a keyword of C or C++";
  const std::string library = "the standard C headers or a compiler define it";
  const struct {
    const char* name;
    const std::string& refusal;
  } refused[] = {
      {"", not_identifier},
      {"9x", not_identifier},
      {"a-b", not_identifier},
      {"a.b", not_identifier},
      {"a b", not_identifier},
      {"\xc3\xa9", not_identifier},
      {"_x", reserved},
      {"_Pragma", reserved},
      {"__LINE__", reserved},
      {"__func__", reserved},
      {"__int128", reserved},
      {"_Float16", reserved},
      {"__restrict", reserved},
      {"__has_include", reserved},
      {"a__b", reserved},
      {"__attribute__", reserved},
      {"__asm__", reserved},
      {"__COUNTER__", reserved},
      {"int", keyword},
      {"bool", keyword},
      {"and", keyword},
      {"co_await", keyword},
      {"_Bool", reserved},
      {"typeof", keyword},
      {"NULL", library},
      {"sin", library},
      {"sinf", library},
      {"log", library},
      {"logl", library},
      {"time", library},
      {"abs", library},
      {"div", library},
      {"FILE", library},
      {"size_t", library},
      {"uint8_t", library},
      {"int_least16_t", library},
      {"INT_MAX", library},
      {"UINT32_C", library},
      {"INTPTR_MIN", library},
      {"NAN", library},
      {"SIGINT", library},
      {"SIG_DFL", library},
      {"EDOM", library},
      {"E2BIG", library},
      {"isalpha", library},
      {"setjmp", library},
      {"errno", library},
      {"stdout", library},
      {"strlen", library},
      {"memcpy", library},
      {"LC_ALL", library},
      {"PRIu32", library},
      {"FLT_MAX", library},
      {"M_PI", library},
      {"random", library},
      {"uint", library},
      {"ssize_t", library},
      {"linux", library},
      {"unix", library},
      {"main", library},
      {"MIVO_ARRAY_ATTRIBUTES", library},
      {"stream", library},
      {"memo", library},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(refusal_of(c.name), c.refusal) << c.name;
  }
  for (const char* good : {"x", "logo", "Splash_2", "int8", "sine", "Edge", "sig", "LCD_font",
                           "integer", "timer", "interval", "mivo_logo"}) {
    EXPECT_EQ(refusal_of(good), "") << good;
  }
}

// The header is its start, the listing's entries and its end: sizes,
// the in-place margin (here the byte by which the stream is longer than
// its output) and extra lines as given, an empty stream an array of one
// uncounted 0.
TEST(Header, WholeTextOfAStream) {
  const std::uint8_t stream[] = {0xc2, 0x00};
  HeaderOptions options{"logo", 1, {"#define logo_WIDTH 8u", "/* layout: rows */"}, {}};
  const std::string header = header_text(options, stream, sizeof stream);
  EXPECT_EQ(header,
            "/* logo: 2 bytes packed by mivo, 1 unpacked. */\n"
            "#ifndef MIVO_ASSET_logo_H\n#define MIVO_ASSET_logo_H\n\n"
            "#define logo_SIZE 2u\n#define logo_DECODED_SIZE 1u\n"
            "#define logo_INPLACE_MARGIN 1u\n"
            "#define logo_WIDTH 8u\n/* layout: rows */\n\n"
            "/* Defined before this header, it places the array: PROGMEM on AVR. */\n"
            "#ifndef MIVO_ARRAY_ATTRIBUTES\n#define MIVO_ARRAY_ATTRIBUTES\n#endif\n\n"
            "static const unsigned char logo[2] MIVO_ARRAY_ATTRIBUTES = {\n"
            "0xc2,0x00,\n};\n\n#endif\n");
  options.extra_lines.clear();
  const std::string empty = header_text(options, nullptr, 0);
  EXPECT_NE(empty.find("logo[1] MIVO_ARRAY_ATTRIBUTES = {\n0 /* C has no empty array; not "
                       "counted */\n};"),
            std::string::npos)
      << empty;
  EXPECT_NE(empty.find("#define logo_SIZE 0u\n"), std::string::npos) << empty;
}

}  // namespace
