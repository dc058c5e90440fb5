// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "header.h"

namespace {

// The table pins how a name is made: folders are dropped, each run of other characters becomes one
// underscore, and underscores at either end go. So "assets/fonts/8x8 font.bin" becomes
// 8x8_font_bin, which cannot start with a digit and gets the prefix asset_. A name with nothing
// left is plain "asset". strip_bin is prefixed because C sets aside names of str and a lowercase
// letter, while sine_wav only resembles sin and stays.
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
  // A fixed seed makes the same names on every run, so a failure can be repeated.
  std::mt19937 rng(5);
  // The slash after \xff also ends that escape: a hex digit there would be read as part of it.
  // With "int" behind it, a draw can form folders and keywords.
  const std::string alphabet = "aZ_09.-+ \x80\xff/int";
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 7, so the empty file name is tried too.
    std::string name(std::size_t(rng() % 8), ' ');
    for (char& c : name) {
      // Half the characters come from the alphabet, where the awkward cases are dense; the rest
      // can be any byte, NUL and those above 0x7f included.
      c = rng() % 2 != 0 ? alphabet[rng() % alphabet.size()] : char(rng());
    }
    const std::string array = array_name_for(name);
    // The name made is put to the same check that a chosen name must pass, so the two functions
    // have to agree. The assertion stops at the first bad name rather than print thousands.
    ASSERT_EQ(refusal_of(array), "") << name << " gave " << array;
    // refusal_of should refuse a double underscore already; looking for it here does not depend on
    // that.
    ASSERT_EQ(array.find("__"), std::string::npos) << name << " gave " << array;
  }
}

// Every class of name that would keep a header from compiling after some
// standard C header, in C or in C++, and names beside them that are fine.
TEST(Header, AChosenNameMustCompileAfterAnyStandardHeader) {
  // These are the whole texts refusal_of returns, compared exactly, so a change of wording there
  // has to be made here too.
  const std::string not_identifier = "it is no C identifier";
  const std::string reserved = "C and C++ reserve it for the compiler and its library";
  const std::string keyword = "it is a keyword of C or C++";
  const std::string library = "the standard C headers or a compiler define it";
  const struct {
    const char* name;
    // Refers to one of the four strings above, which outlive the table.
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
    // Where two reasons fit, the table fixes which one is given: _Bool is a keyword, but its
    // underscore and capital make it reserved first.
    EXPECT_EQ(refusal_of(c.name), c.refusal) << c.name;
  }
  // Near misses, to keep the rules from growing too wide: int8 lacks the _t, Edge has a lowercase
  // letter where EDOM has a capital, and integer only begins like a keyword.
  for (const char* good : {"x", "logo", "Splash_2", "int8", "sine", "Edge", "sig", "LCD_font",
                           "integer", "timer", "interval", "mivo_logo"}) {
    EXPECT_EQ(refusal_of(good), "") << good;
  }
}

// The names C17 and C23 add beyond C99, those glibc brings into every C++
// program, and names whose macros would be a standard one are refused;
// file names like them get the prefix, and names near them stay free.
TEST(Header, ANameIsRefusedWhereItOrAMacroOfItMeetsAStandardOrPosixName) {
  const std::string library = "the standard C headers or a compiler define it";
  for (const char* name : {"sig_atomic_t",   "noreturn",   "math_errhandling",
                           "roundeven",      "roundevenf", "fadd",
                           "f32addf64",      "dsqrtl",     "sinf128",
                           "lgammaf_r",      "gmtime_r",   "femode_t",
                           "DEC_NAN",        "select",     "NSIG",
                           "CLOCK_REALTIME", "BIG_ENDIAN", "pthread_t",
                           "REG_RIP",        "SA_RESTART", "std",
                           "getpid",         "optarg"}) {
    EXPECT_EQ(refusal_of(name), library) << name;
  }
  // These names are refused for what the header adds to them, not for themselves: an array INT8
  // would bring a macro INT8_WIDTH, which C23 defines in <stdint.h>.
  const struct {
    const char* name;
    const char* macro;
  } derived[] = {{"INT8", "INT8_WIDTH"},           {"CHAR", "CHAR_WIDTH"},
                 {"UINT", "UINT_WIDTH"},           {"LONG", "LONG_WIDTH"},
                 {"SIZE", "SIZE_WIDTH"},           {"UINTPTR", "UINTPTR_WIDTH"},
                 {"INT_FAST8", "INT_FAST8_WIDTH"}, {"WINT", "WINT_WIDTH"}};
  for (const auto& d : derived) {
    EXPECT_EQ(refusal_of(d.name), "the header would define " + std::string(d.macro) +
                                      ", which the standard C headers define")
        << d.name;
    // The prefix moves the derived macro as well: asset_INT8_WIDTH meets no standard name.
    EXPECT_EQ(array_name_for(d.name), "asset_" + std::string(d.name));
  }
  // Case counts, as Char beside CHAR shows, and a name may itself end in a derived suffix, as
  // logo_WIDTH does.
  for (const char* good : {"clock_face", "signature", "selection", "tower", "INT8_icon", "Char",
                           "size_font", "logo_WIDTH", "getter"}) {
    EXPECT_EQ(refusal_of(good), "") << good;
    EXPECT_EQ(array_name_for(good), good);
  }
}

// The header is its start, the listing's entries and its end: sizes,
// the in-place margin (here the byte by which the stream is longer than
// its output) and extra lines as given, an empty stream an array of one
// uncounted 0.
TEST(Header, WholeTextOfAStream) {
  const std::uint8_t stream[] = {0xc2, 0x00};
  // The unpacked size is 1 and the stream has 2 bytes, hence the margin of 1 expected below.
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
  // The name and the unpacked size stay as they were; only the extra lines go.
  options.extra_lines.clear();
  // With a size of 0 the stream may be a null pointer.
  const std::string empty = header_text(options, nullptr, 0);
  EXPECT_NE(empty.find("logo[1] MIVO_ARRAY_ATTRIBUTES = {\n0 /* C has no empty array; not "
                       "counted */\n};"),
            std::string::npos)
      << empty;
  // The array has one element but the size macro says 0, so a program has to take the length from
  // the macro, not from sizeof.
  EXPECT_NE(empty.find("#define logo_SIZE 0u\n"), std::string::npos) << empty;
}

// Headers the tool writes, a picture's too, with either line end; and none
// that differs from one in its first two lines.
TEST(Header, IsRecognisedOnlyAsTheToolWritesIt) {
  const std::uint8_t abc[] = {0x00, 0x30, 0xb0, 0x98};
  const std::string plain = header_text({"a_bin", 3, {}, {}}, abc, 4);
  const std::string picture =
      header_text({"splash_png", 1024, {"#define splash_png_WIDTH 128u"}, {}}, abc, 4);
  std::string crlf;
  for (const char c : plain) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  // The first two lines of plain take 49 and 27 characters with their line ends, 76 in all. A cut
  // at 80 therefore still holds both, while the cut at 60 below ends inside the second. Another
  // name or size in plain shifts these numbers.
  for (const std::string& header : {plain, picture, crlf, plain.substr(0, 80)}) {
    EXPECT_TRUE(starts_as_header(header)) << header;
  }
  // Replaces the first occurrence only, so the changed guard differs in #ifndef and not in
  // #define. `from` must occur in plain, or replace throws.
  const auto changed = [&plain](const std::string& from, const std::string& to) {
    std::string text = plain;
    return text.replace(text.find(from), from.size(), to);
  };
  // Each text breaks one detail: a guard that names another array than the comment, a count with a
  // leading zero, a size that is no number, a missing space.
  for (const std::string& other :
       {std::string(), plain.substr(0, 60), changed("MIVO_ASSET_a_bin_H", "MIVO_ASSET_b_bin_H"),
        changed("4 bytes", "04 bytes"), changed("packed by mivo", "packed by hand"),
        changed("3 unpacked", "x unpacked"), changed("/* a_bin", "/*a_bin"),
        changed("#ifndef", "#if !defined")}) {
    EXPECT_FALSE(starts_as_header(other)) << other;
  }
}

}  // namespace
