// SPDX-License-Identifier: MIT
// The font stage against FreeType read here on its own, against fonts this
// test writes (BDF, whose bits it chooses), and against damaged files; the
// packed bitmap against the unpacked one through mivo_glyph and
// mivo_draw_text.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "decoder.h"
#include "font.h"
#include "glyph.h"

namespace {

namespace ft = mivo::font;
using Bytes = std::vector<std::uint8_t>;

// Gives nothing when the file cannot be opened, which the callers take as a font that is not
// installed: they skip or leave out its cases rather than fail.
std::optional<Bytes> read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

ft::Size px(int n) { return {n, false}; }
ft::Size pt(int n) { return {n, true}; }

// Both ends are included, so range('A', 'E') gives five code points, in ascending order.
std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t c = first; c <= last; ++c) {
    out.push_back(c);
  }
  return out;
}

// A glyph of a BDF font this test writes: its bits chosen here.
struct BdfGlyph {
  // Written as the glyph's ENCODING and, after a "c", as its STARTCHAR name.
  std::uint32_t code_point;
  int width;
  int height;
  // Of the leftmost column from the pen; negative reaches back to the left of it.
  int x_offset;
  int y_offset;  // of the bottom row from the baseline, up positive
  // In pixels, written as DWIDTH; independent of the bitmap's width.
  int advance;
  // Top row first, `height` strings of `width` characters; empty for a glyph without ink.
  std::vector<std::string> rows;  // '#' ink, '.' none
};

// A pattern that marks the first and last pixel and no run of bytes.
std::vector<std::string> pattern(int width, int height, std::uint32_t seed) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // The two corners are always inked, so a bitmap shifted by a bit or cut at its end cannot
      // pass for the right one.
      const bool corner = (x == 0 && y == 0) || (x == width - 1 && y == height - 1);
      // For 3 x 3 and seed 1 the rows come out as "#.#", "..." and ".##". Another seed shifts the
      // pattern, so that neighbouring glyphs of the same size differ and one taken for the other
      // shows.
      row += corner || (std::uint32_t(x * 3 + y * 5) + seed) % 7 < 2 ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

// A BDF font of `pixels` pixels (72 dpi, so points too), ascent pixels - 4
// and descent 4.
std::string bdf(const std::vector<BdfGlyph>& glyphs, int pixels = 16) {
  // The size goes into the font name twice, the second time with a 0 after it, because that field
  // counts tenths of a point: 16 pixels at 72 dpi read "16-160".
  const std::string n = std::to_string(pixels);
  std::string text = "STARTFONT 2.1\nFONT -mivo-test-medium-r-normal--" + n + "-" + n +
                     "0-72-72-c-80-iso10646-1\nSIZE " + n +
                     " 72 72\nFONTBOUNDINGBOX 255 255 0 -127\nSTARTPROPERTIES 3\nPIXEL_SIZE " + n +
                     "\nFONT_ASCENT " + std::to_string(pixels - 4) +
                     "\nFONT_DESCENT 4\nENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) +
                     "\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (const BdfGlyph& g : glyphs) {
    text += "STARTCHAR c" + std::to_string(g.code_point) + "\nENCODING " +
            std::to_string(g.code_point) + "\nSWIDTH 500 0\nDWIDTH " + std::to_string(g.advance) +
            " 0\nBBX " + std::to_string(g.width) + " " + std::to_string(g.height) + " " +
            std::to_string(g.x_offset) + " " + std::to_string(g.y_offset) + "\nBITMAP\n";
    for (const std::string& row : g.rows) {
      // In BDF a row is padded to whole bytes, so a glyph 9 wide takes two bytes a row. The font
      // stage has to drop this padding when it runs the rows together.
      std::vector<int> bytes(std::size_t(g.width + 7) / 8, 0);
      for (std::size_t x = 0; x < row.size(); ++x) {
        // The leftmost pixel is the highest bit: "#.....#" becomes 0x80 | 0x02 = 0x82, and pixel 8
        // starts the next byte at 0x80 again.
        bytes[x / 8] |= row[x] == '#' ? 0x80 >> (x % 8) : 0;
      }
      for (const int b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
      }
      text += "\n";
    }
    text += "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

// The BDF fonts are built as text and may hold zero bytes in the damaged cases, so the length is
// passed along and never taken from a terminator.
ft::Font render(const std::string& file, const ft::Size& size,
                const std::vector<std::uint32_t>& chars) {
  return ft::render(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), size, chars);
}
ft::Font render(const Bytes& file, const ft::Size& size, const std::vector<std::uint32_t>& chars) {
  return ft::render(file.data(), file.size(), size, chars);
}

// The bytes of a glyph's bitmap.
Bytes glyph_bits(const ft::Font& font, const ft::Glyph& g) {
  // Rows are not padded here, just the end of the glyph: 17 x 3 is 51 bits and takes 7 bytes,
  // where padded rows would take 9. A glyph without pixels gives 0 bytes.
  const std::size_t n = (std::size_t(g.width) * g.height + 7) / 8;
  return Bytes(font.bitmap.begin() + g.bitmap_offset, font.bitmap.begin() + g.bitmap_offset + n);
}

// ---- What the command line says --------------------------------------

TEST(FontSize, ReadsPixelsAndPointsAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    bool read;
    int value;
    bool points;
  };
  // The edges of what is taken: 255 passes and 256 does not, zero and a leading zero are refused,
  // and so is a number without a unit or a unit without a number.
  for (const Case& c :
       {Case{"8px", true, 8, false}, Case{"9pt", true, 9, true}, Case{"255px", true, 255, false},
        Case{"256px", false, 0, false}, Case{"0px", false, 0, false}, Case{"08px", false, 0, false},
        Case{"12", false, 0, false}, Case{"px", false, 0, false}, Case{"12em", false, 0, false},
        Case{"-1pt", false, 0, false}, Case{"1 2pt", false, 0, false}}) {
    // 77 is a value that none of the cases asks for, so finding it afterwards shows that a refused
    // text left the size untouched.
    ft::Size size{77, false};
    EXPECT_EQ(ft::parse_size(c.text, size), c.read) << c.text;
    EXPECT_EQ(size.value, c.read ? c.value : 77) << c.text;
    EXPECT_EQ(size.points, c.read && c.points) << c.text;
  }
}

TEST(FontChars, RangesAreSortedWithoutRepeatsAndBadOnesSayWhy) {
  std::vector<std::uint32_t> cps;
  std::string why;
  // 0x42-0x44 is 66 to 68, so 67 is given twice and 65 comes after larger ones; the result must be
  // sorted and hold 67 once.
  ASSERT_TRUE(ft::parse_ranges("0x42-0x44,65,67,0x3000", cps, why)) << why;
  EXPECT_EQ(cps, (std::vector<std::uint32_t>{65, 66, 67, 68, 0x3000}));
  // `cps` still holds the five code points from above: a successful parse replaces the list and
  // does not add to it.
  ASSERT_TRUE(ft::parse_ranges("0x10FFFF", cps, why));
  EXPECT_EQ(cps, (std::vector<std::uint32_t>{0x10FFFF}));
  // Among them a range that runs backwards, the first value past U+10FFFF, an empty item, and
  // ranges that lack an end or have one too many.
  for (const char* bad : {"", "66-65", "0x110000", "1,,2", "a-z", "0x", "32-", "-5", "1-2-3"}) {
    why.clear();
    // A marker that must survive: a refused text may set `why` but must leave the list as it was.
    cps = {1};
    EXPECT_FALSE(ft::parse_ranges(bad, cps, why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
    EXPECT_EQ(cps, (std::vector<std::uint32_t>{1})) << bad;
  }
}

TEST(FontChars, TextGivesEveryCharacterOnceAndRefusesWhatIsNotUtf8) {
  // The literal is split after the byte order mark because a hex escape takes in every hex digit
  // that follows: "\xBF" joined to "ba" would be read as one escape. The mark, the carriage return
  // and the line feed must not come out as characters, and the repeated あ must come out once.
  const std::string text =
      "\xEF\xBB\xBF"
      "ba\r\nあいあ\xF0\x9F\x98\x80";
  std::vector<std::uint32_t> cps;
  std::string why;
  ASSERT_TRUE(
      ft::chars_of_text(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), cps, why))
      << why;
  EXPECT_EQ(cps, (std::vector<std::uint32_t>{'a', 'b', 0x3042, 0x3044, 0x1F600}));
  // In order: an overlong form of zero, a sequence cut short by the end, a surrogate (U+D800), a
  // value past U+10FFFF, a continuation byte with no lead, and a sequence broken off by a plain
  // letter.
  for (const std::string bad :
       {"\xC0\x80", "\xE3\x81", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "a\xE3\x81z"}) {
    why.clear();
    EXPECT_FALSE(
        ft::chars_of_text(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), cps, why));
    EXPECT_NE(why.find("not UTF-8"), std::string::npos);
  }
}

// ---- Bits and records, on fonts whose bits this test chose -------------

TEST(FontBits, MostSignificantFirstRunningOnAcrossRowsEachGlyphFromAByteStart) {
  // Odd widths, so that rows end inside bytes, and glyphs whose last byte
  // is partly used, so that the next one must start a byte of its own.
  std::vector<BdfGlyph> glyphs = {
      {'A', 1, 9, 0, 0, 2, {}},    {'B', 7, 2, 1, -1, 8, {}}, {'C', 9, 5, -1, 2, 10, {}},
      {'D', 17, 3, 2, -3, 18, {}}, {'E', 7, 7, 0, 0, 8, {}},
  };
  // Called for its nine rows of one character; the loop below inks them all, to give the nine 1s
  // checked by hand.
  glyphs[0].rows = pattern(1, 9, 0);
  for (std::string& row : glyphs[0].rows) {
    row = "#";
  }
  glyphs[1].rows = {"#.....#", ".#####."};
  for (std::size_t i = 2; i < glyphs.size(); ++i) {
    glyphs[i].rows = pattern(glyphs[i].width, glyphs[i].height, std::uint32_t(i));
  }
  const ft::Font font = render(bdf(glyphs), px(16), range('A', 'E'));
  ASSERT_EQ(font.error, ft::Error::none) << font.detail;
  // Stops the test here if the count is off, since the checks below index both lists together.
  ASSERT_EQ(font.glyphs.size(), glyphs.size());
  // Written out by hand: nine 1s are 0xFF 0x80; "#.....#" ".#####." is
  // 1000001 0111110 = 10000010 11111000.
  EXPECT_EQ(glyph_bits(font, font.glyphs[0]), (Bytes{0xFF, 0x80}));
  EXPECT_EQ(glyph_bits(font, font.glyphs[1]), (Bytes{0x82, 0xF8}));
  // Where the next glyph must start. The five take 9, 14, 45, 51 and 49 bits, so 2, 2, 6, 7 and 7
  // bytes, and start at 0, 2, 4, 10 and 17.
  std::size_t offset = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const BdfGlyph& want = glyphs[i];
    const ft::Glyph& got = font.glyphs[i];
    SCOPED_TRACE(want.code_point);
    EXPECT_EQ(got.bitmap_offset, offset);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.x_advance, want.advance);
    EXPECT_EQ(got.x_offset, want.x_offset);
    // The top row is y_offset + height - 1 above the baseline.
    EXPECT_EQ(got.y_offset, 1 - (want.y_offset + want.height));
    // Packed again here from the '#' rows, without the font stage, so that the two ways of packing
    // check each other.
    Bytes expected((std::size_t(want.width) * want.height + 7) / 8, 0);
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) {
        // The bit index runs on from row to row: in the glyph 9 wide, the first pixel of the
        // second row is bit 9, which is 0x40 of byte 1.
        const std::size_t bit = std::size_t(y) * std::size_t(want.width) + std::size_t(x);
        expected[bit / 8] |=
            want.rows[std::size_t(y)][std::size_t(x)] == '#' ? 0x80 >> (bit % 8) : 0;
      }
    }
    EXPECT_EQ(glyph_bits(font, got), expected);
    offset += expected.size();
  }
  // The bitmap ends with the last glyph's last byte, with nothing after it.
  EXPECT_EQ(font.bitmap.size(), offset);
  EXPECT_TRUE(font.contiguous);
  // The ascent of 12 plus the descent of 4 that bdf() writes for 16 pixels.
  EXPECT_EQ(font.y_advance, 16);
}

TEST(FontBits, AnEmptyGlyphTakesNoByteAndStillAdvances) {
  const std::vector<BdfGlyph> glyphs = {{' ', 0, 0, 0, 0, 5, {}},
                                        {'!', 3, 3, 0, 0, 4, pattern(3, 3, 1)}};
  const ft::Font font = render(bdf(glyphs), px(16), range(' ', '!'));
  ASSERT_EQ(font.error, ft::Error::none) << font.detail;
  ASSERT_EQ(font.glyphs.size(), 2u);
  EXPECT_EQ(font.glyphs[0].width, 0);
  EXPECT_EQ(font.glyphs[0].height, 0);
  EXPECT_EQ(font.glyphs[0].x_advance, 5);
  // The space before it added no byte, so both glyphs have offset 0; an offset alone does not tell
  // which glyph is meant. The 9 bits of '!' then make the 2 bytes checked next.
  EXPECT_EQ(font.glyphs[1].bitmap_offset, 0);
  EXPECT_EQ(font.bitmap.size(), 2u);
}

TEST(FontChars, MissingCharactersAreReportedAndLeftOutOrZeroInARun) {
  const std::vector<BdfGlyph> glyphs = {{'A', 3, 3, 0, 0, 4, pattern(3, 3, 1)},
                                        {'C', 3, 3, 0, 0, 4, pattern(3, 3, 2)},
                                        {0x3042, 5, 5, 0, 0, 6, pattern(5, 5, 3)}};
  const std::string file = bdf(glyphs);
  // A run keeps a record for each code point: the one missing is zeros.
  const ft::Font run = render(file, px(16), range('A', 'D'));
  ASSERT_EQ(run.error, ft::Error::none) << run.detail;
  // What counts is the set asked for, not what the font has: 'A' to 'D' is a run although two of
  // the four are missing.
  EXPECT_TRUE(run.contiguous);
  EXPECT_EQ(run.missing, (std::vector<std::uint32_t>{'B', 'D'}));
  // Lists just the characters found, so in a run its indexes do not match those of `glyphs`: 'C'
  // is code_points[1] but glyphs[2].
  EXPECT_EQ(run.code_points, (std::vector<std::uint32_t>{'A', 'C'}));
  ASSERT_EQ(run.glyphs.size(), 4u);
  EXPECT_EQ(run.glyphs[1].x_advance, 0);
  EXPECT_EQ(run.glyphs[1].width, 0);
  // 'A' has 9 bits and takes 2 bytes, and the missing 'B' takes none.
  EXPECT_EQ(run.glyphs[2].bitmap_offset, 2);
  // A sparse set leaves them out.
  const ft::Font sparse = render(file, px(16), {'A', 'B', 0x3042, 0x3043});
  ASSERT_EQ(sparse.error, ft::Error::none) << sparse.detail;
  EXPECT_FALSE(sparse.contiguous);
  EXPECT_EQ(sparse.missing, (std::vector<std::uint32_t>{'B', 0x3043}));
  EXPECT_EQ(sparse.code_points, (std::vector<std::uint32_t>{'A', 0x3042}));
  // Here `glyphs` and `code_points` do go together index by index.
  EXPECT_EQ(sparse.glyphs.size(), 2u);
  // None at all is an error.
  const ft::Font none = render(file, px(16), {'Z'});
  EXPECT_EQ(none.error, ft::Error::no_glyphs);
}

TEST(FontLimits, AGlyphMayStartAtByte65535AndTheNextIsRefusedSayingWhy) {
  // Eight 255 x 255 glyphs (8129 bytes each), 255 and 248 bytes more: the
  // eleventh glyph starts at 65535, the twelfth would at 65536.
  std::vector<BdfGlyph> glyphs;
  // 255 x 255 is 65025 bits, so 8129 bytes, and the eight together end at byte 65032.
  for (std::uint32_t i = 0; i < 8; ++i) {
    // Its top row 128 above the baseline: yOffset -127, as low as int8 goes
    // with one to spare.
    glyphs.push_back({'A' + i, 255, 255, 0, -127, 255, pattern(255, 255, i)});
  }
  // From 65032 to 65287 at one byte a row; the 248 rows of 'J' then end at exactly 65535, where
  // 'K' starts. Any change to one of these sizes moves the boundary the test is about.
  glyphs.push_back({'I', 8, 255, 0, -127, 9, pattern(8, 255, 8)});
  glyphs.push_back({'J', 8, 248, 0, -127, 9, pattern(8, 248, 9)});
  glyphs.push_back({'K', 8, 1, 0, 0, 9, {"#......."}});
  glyphs.push_back({'L', 8, 1, 0, 0, 9, {"#......."}});
  const std::string file = bdf(glyphs, 250);
  const ft::Font fits = render(file, px(250), range('A', 'K'));
  ASSERT_EQ(fits.error, ft::Error::none) << fits.detail;
  // The largest value a 16-bit offset holds. The bitmap itself may be larger, as the next check
  // shows: 'K' adds its one byte after that offset.
  EXPECT_EQ(fits.glyphs.back().bitmap_offset, 65535);
  EXPECT_EQ(fits.bitmap.size(), 65536u);
  const ft::Font refused = render(file, px(250), range('A', 'L'));
  EXPECT_EQ(refused.error, ft::Error::too_large);
  EXPECT_NE(refused.detail.find("65536"), std::string::npos) << refused.detail;
  EXPECT_NE(refused.detail.find("16-bit bitmapOffset"), std::string::npos) << refused.detail;
  // A refusal leaves no partial bitmap behind.
  EXPECT_TRUE(refused.bitmap.empty());
}

TEST(FontSize, ABitmapFontWithoutTheSizeListsTheSizesItHas) {
  const std::string file = bdf({{'A', 3, 3, 0, 0, 4, pattern(3, 3, 1)}});
  // The font holds one size, the 16 pixels that bdf() writes by default. A bitmap font is not
  // scaled to the 12 asked for.
  const ft::Font font = render(file, px(12), {'A'});
  EXPECT_EQ(font.error, ft::Error::no_such_size);
  EXPECT_NE(font.detail.find("has 16px"), std::string::npos) << font.detail;
  // 16 px is 8 pt at 141 dpi: (141 * 8 + 36) / 72 = 16; 9 pt is 18 px.
  EXPECT_EQ(render(file, pt(8), {'A'}).error, ft::Error::none);
  EXPECT_EQ(render(file, pt(9), {'A'}).error, ft::Error::no_such_size);
}

TEST(FontRobustness, DamagedFontFilesAreRefusedWithALine) {
  const std::string good = bdf({{'A', 3, 3, 0, 0, 4, pattern(3, 3, 1)}});
  // The strings that contain zero bytes are built with their length; from the literal alone they
  // would end at the first zero.
  std::vector<std::string> damaged = {"",
                                      "not a font at all",
                                      good.substr(0, good.size() / 2),
                                      std::string(4096, '\0'),
                                      std::string("\x00\x01\x00\x00", 4) + std::string(64, 'x'),
                                      std::string("\x1F\x8B\x08\x00", 4) + std::string(32, '\xFF')};
  // Without this font the six inputs above are still tested.
  const std::optional<Bytes> dejavu = read_file(MIVO_DEJAVU_SANS);
  if (dejavu) {
    // Cut short, and with its tables' bytes overwritten.
    damaged.emplace_back(dejavu->begin(), dejavu->begin() + 2000);
    std::string scrambled(dejavu->begin(), dejavu->end());
    // Starts after the first 12 bytes, so the file still opens like a TrueType font and the damage
    // is met further in. Every 97th byte from there on changes, since the XOR is with a value
    // other than zero.
    for (std::size_t i = 12; i < scrambled.size(); i += 97) {
      scrambled[i] = char(scrambled[i] ^ 0x5A);
    }
    damaged.push_back(scrambled);
  }
  for (const std::string& file : damaged) {
    const ft::Font font = render(file, px(16), range(32, 126));
    if (font.error == ft::Error::none) {
      // FreeType may take a damaged file; what it gives must be whole.
      for (const ft::Glyph& g : font.glyphs) {
        EXPECT_LE(g.bitmap_offset + (std::size_t(g.width) * g.height + 7) / 8, font.bitmap.size());
      }
    } else {
      // A refusal must come with a message and with nothing that a caller could draw from.
      EXPECT_FALSE(font.detail.empty());
      EXPECT_TRUE(font.glyphs.empty() && font.bitmap.empty());
    }
  }
  EXPECT_EQ(render(std::string("not a font at all"), px(16), {'A'}).error, ft::Error::not_a_font);
}

// ---- Against FreeType, read here on its own ------------------------------

struct FontCase {
  // The test's name, which INSTANTIATE_TEST_SUITE_P reads.
  // cppcheck-suppress unusedStructMember
  const char* name;
  // Set by the build; the file need not exist, in which case the tests for it are skipped.
  const char* path;
  ft::Size size;
  // Both ends are part of the range, and code points in it that the font lacks are expected to be
  // reported as missing.
  std::uint32_t first;
  std::uint32_t last;
};

// The fonts of the figures; a font not installed is skipped.
const FontCase kFonts[] = {
    {"DejaVuSans9pt", MIVO_DEJAVU_SANS, {9, true}, 32, 126},
    {"DejaVuSans12pt", MIVO_DEJAVU_SANS, {12, true}, 32, 126},
    {"DejaVuSans18pt", MIVO_DEJAVU_SANS, {18, true}, 32, 126},
    {"Pcf6x13", MIVO_PCF_6X13, {13, false}, 32, 126},
    {"MisakiGothic8px", MIVO_MISAKI_GOTHIC, {8, false}, 0x3000, 0x9FFF},
};

// FreeType's own view: each glyph loaded and rendered in one call
// (FT_LOAD_RENDER), its bits read by pitch.
class Independent {
 public:
  // The face reads from `file` for as long as it lives, because FT_New_Memory_Face does not copy
  // the bytes; they must outlive this object.
  Independent(const Bytes& file, const ft::Size& size) {
    FT_Init_FreeType(&library_);
    FT_UInt v35 = TT_INTERPRETER_VERSION_35;
    // Set before the face is opened. The interpreter version decides how TrueType outlines are
    // hinted, and the comparison is bit for bit, so both sides must use the same one.
    FT_Property_Set(library_, "truetype", "interpreter-version", &v35);
    ok_ = FT_New_Memory_Face(library_, file.data(), FT_Long(file.size()), 0, &face_) == 0;
    // `ok_` is tested first because FT_IS_SCALABLE reads the face, which is null if opening
    // failed.
    if (ok_ && FT_IS_SCALABLE(face_)) {
      // FreeType takes points in 64ths, so 9 pt is passed as 576, at 141 dpi in both directions.
      ok_ = (size.points ? FT_Set_Char_Size(face_, 0, FT_F26Dot6(size.value) * 64, 141, 141)
                         : FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size.value))) == 0;
    } else if (ok_) {
      // Takes the font's first size whatever `size` says, so a bitmap font compared this way must
      // have the wanted size first.
      ok_ = face_->num_fixed_sizes > 0 && FT_Select_Size(face_, 0) == 0;
    }
  }
  // The face goes before the library that owns it, and may be null when opening failed.
  ~Independent() {
    if (face_ != nullptr) {
      FT_Done_Face(face_);
    }
    FT_Done_FreeType(library_);
  }
  // The destructor frees both handles, so a copy would free them a second time.
  Independent(const Independent&) = delete;
  Independent& operator=(const Independent&) = delete;
  bool ok() const { return ok_; }
  // Borrowed: valid while this object lives, and set to the wanted size only if ok() is true.
  FT_Face face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// Holds nothing of its own; it carries a FontCase to the two tests below, which run once for each
// entry of kFonts.
class FontAgainstFreeType : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontAgainstFreeType, EveryFieldAndBitIsFreeTypesOwn) {
  const FontCase& c = GetParam();
  const std::optional<Bytes> file = read_file(c.path);
  if (!file) {
    GTEST_SKIP() << c.path << " is not installed";
  }
  const ft::Font font = render(*file, c.size, range(c.first, c.last));
  ASSERT_EQ(font.error, ft::Error::none) << font.detail;
  Independent in(*file, c.size);
  ASSERT_TRUE(in.ok());
  FT_Face face = in.face();
  // FreeType measures in 64ths of a pixel, so the shift by 6 gives whole pixels, here and for the
  // advance.
  EXPECT_EQ(font.y_advance, face->size->metrics.height >> 6);
  // Counts the characters found so far, which is the index into `code_points` and, in a sparse
  // set, into `glyphs` too.
  std::size_t next = 0;
  std::vector<std::uint32_t> missing;
  for (std::uint32_t cp = c.first; cp <= c.last; ++cp) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    // Index 0 stands for a character the font does not have.
    if (index == 0) {
      missing.push_back(cp);
      continue;
    }
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    // Keeps the next line from reading past the end when the font stage found fewer characters
    // than FreeType.
    ASSERT_LT(next, font.code_points.size());
    ASSERT_EQ(font.code_points[next], cp);
    // A run is indexed by distance from its first code point, with records for missing ones in
    // between; a sparse set by order of the characters found.
    const ft::Glyph& g = font.contiguous ? font.glyphs[cp - c.first] : font.glyphs[next];
    ++next;
    SCOPED_TRACE(cp);
    EXPECT_EQ(g.width, b.width);
    EXPECT_EQ(g.height, b.rows);
    EXPECT_EQ(g.x_advance, slot->advance.x >> 6);
    EXPECT_EQ(g.x_offset, slot->bitmap_left);
    EXPECT_EQ(g.y_offset, 1 - slot->bitmap_top);
    ASSERT_EQ(b.pixel_mode, FT_PIXEL_MODE_MONO);
    const Bytes bits = glyph_bits(font, g);
    for (unsigned y = 0; y < b.rows; ++y) {
      for (unsigned x = 0; x < b.width; ++x) {
        // FreeType starts each row at a new byte, `pitch` bytes after the last, while the bits on
        // our side run on. With a width of 9, the first pixel of row 1 is the top bit of a byte
        // there and bit 9 here.
        const bool theirs = ((b.buffer[y * unsigned(b.pitch) + x / 8] >> (7 - x % 8)) & 1) != 0;
        const unsigned bit = y * b.width + x;
        ASSERT_EQ(((bits[bit / 8] >> (7 - bit % 8)) & 1) != 0, theirs) << x << "," << y;
      }
    }
  }
  // Anything left over would be a character that FreeType does not find in the font.
  EXPECT_EQ(next, font.code_points.size());
  EXPECT_EQ(font.missing, missing);
}

// Packed, every glyph unpacks through mivo_glyph to its unpacked bytes,
// in a buffer of the header's size and no larger; each piece decodes alone.
TEST_P(FontAgainstFreeType, PackedGlyphsUnpackToTheRawOnes) {
  const FontCase& c = GetParam();
  const std::optional<Bytes> file = read_file(c.path);
  if (!file) {
    GTEST_SKIP() << c.path << " is not installed";
  }
  const ft::Font font = render(*file, c.size, range(c.first, c.last));
  ASSERT_EQ(font.error, ft::Error::none) << font.detail;
  // Loses nothing, as the ranges in kFonts end at 0x9FFF or below.
  std::vector<std::uint16_t> cps16(font.code_points.begin(), font.code_points.end());
  // 1000 is not a power of two, so offsets cannot be split by shifts or masks alone, and at 8
  // bytes a glyph may span several pieces.
  for (const std::uint32_t piece : {256u, 64u, 1000u, 8u}) {
    for (const bool best : {false, true}) {
      SCOPED_TRACE(std::to_string(piece) + (best ? " best" : ""));
      const ft::Pieces pieces = ft::pack(font.bitmap, piece, best);
      Bytes whole;
      // `offsets` has one entry more than there are pieces: piece k lies between entries k and k +
      // 1.
      for (std::size_t k = 0; k + 1 < pieces.offsets.size(); ++k) {
        Bytes out(piece);
        const std::uint32_t n =
            mivo_decode(pieces.stream.data() + pieces.offsets[k],
                        pieces.offsets[k + 1] - pieces.offsets[k], out.data(), piece);
        // Checked before the copy, which would otherwise read past `out`. The last piece may be
        // shorter than the others.
        ASSERT_LE(n, piece);
        whole.insert(whole.end(), out.begin(), out.begin() + n);
      }
      EXPECT_EQ(whole, font.bitmap);
      std::vector<mivo_glyph_record> records;
      for (const ft::Glyph& g : font.glyphs) {
        records.push_back(
            {g.bitmap_offset, g.width, g.height, g.x_advance, g.x_offset, g.y_offset});
      }
      // Holds pointers into `pieces`, `records` and `cps16`, which must stay in place while it is
      // used. A run has no table of code points and gives its first one instead; a sparse set
      // gives the table and 0.
      const mivo_font f = {pieces.stream.data(),
                           pieces.offsets.data(),
                           records.data(),
                           font.contiguous ? nullptr : cps16.data(),
                           nullptr,
                           font.contiguous ? c.first : 0,
                           std::uint32_t(font.bitmap.size()),
                           std::uint16_t(font.glyphs.size()),
                           std::uint16_t(piece),
                           font.y_advance};
      // The buffer gets exactly this size, and `needed` collects the largest need found below, so
      // the two being equal shows that the size is neither too small nor larger than necessary.
      const std::uint32_t room = ft::glyph_buffer(font, piece);
      Bytes buffer(room);
      std::uint32_t needed = 0;
      for (std::size_t i = 0; i < font.code_points.size(); ++i) {
        const std::uint32_t cp = font.code_points[i];
        const ft::Glyph& g = font.contiguous ? font.glyphs[cp - c.first] : font.glyphs[i];
        mivo_glyph_record got{};
        ASSERT_EQ(mivo_glyph(&f, cp, buffer.data(), room, &got), MIVO_GLYPH_OK) << cp;
        EXPECT_EQ(got.bitmapOffset, g.bitmap_offset);
        const Bytes expected = glyph_bits(font, g);
        // Compares the glyph's own bytes and no more; whole pieces are decoded, so the buffer may
        // be longer than the glyph.
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << cp;
        const std::uint32_t first = g.bitmap_offset / piece;
        // The end of the last piece the glyph touches, or of the bitmap if that comes first. With
        // pieces of 8, a glyph of 7 bytes at offset 10 touches pieces 1 and 2: (10 + 7 + 7) / 8 *
        // 8 = 24, less the start at 8, so 16 bytes of room.
        const std::uint32_t end = std::min<std::uint32_t>(
            (std::uint32_t(g.bitmap_offset + expected.size() + piece - 1) / piece) * piece,
            std::uint32_t(font.bitmap.size()));
        needed = expected.empty() ? needed : std::max(needed, end - first * piece);
        // For a glyph that needs the whole buffer, one byte less must be refused and not overrun.
        if (!expected.empty() && end - first * piece == room) {
          EXPECT_EQ(mivo_glyph(&f, cp, buffer.data(), room - 1, &got), MIVO_GLYPH_NO_ROOM);
        }
      }
      EXPECT_EQ(needed, room);
      mivo_glyph_record none{};
      // In a run these have a record of zeros, which must be reported as missing and not as an
      // empty glyph.
      for (const std::uint32_t cp : font.missing) {
        EXPECT_EQ(mivo_glyph(&f, cp, buffer.data(), room, &none), MIVO_GLYPH_MISSING) << cp;
      }
      EXPECT_EQ(mivo_glyph(&f, 0x10FFFF, buffer.data(), room, &none), MIVO_GLYPH_MISSING);
      // Together with the line above, a code point on either side of the range: one far past its
      // end, one just before its start.
      EXPECT_EQ(mivo_glyph(&f, c.first - 1, buffer.data(), room, &none), MIVO_GLYPH_MISSING);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontAgainstFreeType, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FontGlyph, AStreamThatIsNotTheFontsIsDamagedNotACrash) {
  const std::vector<BdfGlyph> glyphs = {{'A', 17, 9, 0, 0, 18, pattern(17, 9, 1)},
                                        {'B', 17, 9, 0, 0, 18, pattern(17, 9, 2)}};
  const ft::Font font = render(bdf(glyphs), px(16), range('A', 'B'));
  ASSERT_EQ(font.error, ft::Error::none) << font.detail;
  // Each glyph is 17 x 9 = 153 bits, so 20 bytes, and the 40 bytes make pieces of 16, 16 and 8.
  // 'A' covers bytes 0 to 19 and so needs the first two pieces.
  ft::Pieces pieces = ft::pack(font.bitmap, 16, false);
  std::vector<mivo_glyph_record> records;
  for (const ft::Glyph& g : font.glyphs) {
    records.push_back({g.bitmap_offset, g.width, g.height, g.x_advance, g.x_offset, g.y_offset});
  }
  // The second piece's stream cut to nothing: it decodes to fewer bytes.
  pieces.offsets[2] = pieces.offsets[1];
  const mivo_font f = {pieces.stream.data(),
                       pieces.offsets.data(),
                       records.data(),
                       nullptr,
                       nullptr,
                       'A',
                       std::uint32_t(font.bitmap.size()),
                       2,
                       16,
                       16};
  // More than the whole bitmap of 40 bytes, so a lack of room cannot be what stops the call.
  Bytes buffer(64);
  mivo_glyph_record got{};
  EXPECT_EQ(mivo_glyph(&f, 'A', buffer.data(), 64, &got), MIVO_GLYPH_DAMAGED);
}

TEST(FontGlyph, ASparseSetPastUFFFFTakesTheWideTable) {
  const std::vector<BdfGlyph> glyphs = {{'A', 3, 3, 0, 0, 4, pattern(3, 3, 1)},
                                        {0x3042, 5, 5, 0, 0, 6, pattern(5, 5, 2)},
                                        {0x1F600, 9, 7, 0, 0, 10, pattern(9, 7, 3)}};
  const ft::Font font = render(bdf(glyphs), px(16), {'A', 0x3042, 0x1F600});
  ASSERT_EQ(font.error, ft::Error::none) << font.detail;
  ASSERT_FALSE(font.contiguous);
  const std::string header = ft::header_text(font, "wide", nullptr, "test");
  EXPECT_NE(header.find("static const uint32_t wide_code_points[]"), std::string::npos);
  // 0x41, 0x3042 and 0x1F600 in decimal. The last does not fit 16 bits, and one such code point
  // makes the whole table 32 bits wide.
  EXPECT_NE(header.find("65u, 12354u, 128512u,"), std::string::npos);
  std::vector<mivo_glyph_record> records;
  for (const ft::Glyph& g : font.glyphs) {
    records.push_back({g.bitmap_offset, g.width, g.height, g.x_advance, g.x_offset, g.y_offset});
  }
  // The glyphs take 2, 4 and 8 bytes, so the last one, from offset 6 to 14, runs over both pieces.
  const ft::Pieces pieces = ft::pack(font.bitmap, 8, false);
  // The 16-bit table is null and the 32-bit one after it is set, the reverse of the sparse fonts
  // in the tests above.
  const mivo_font f = {pieces.stream.data(),
                       pieces.offsets.data(),
                       records.data(),
                       nullptr,
                       font.code_points.data(),
                       0,
                       std::uint32_t(font.bitmap.size()),
                       3,
                       8,
                       16};
  Bytes buffer(ft::glyph_buffer(font, 8));
  for (std::size_t i = 0; i < 3; ++i) {
    mivo_glyph_record got{};
    ASSERT_EQ(
        mivo_glyph(&f, font.code_points[i], buffer.data(), std::uint32_t(buffer.size()), &got),
        MIVO_GLYPH_OK);
    const Bytes expected = glyph_bits(font, font.glyphs[i]);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
  }
  mivo_glyph_record none{};
  // One past the last entry, so the search has to end without a match.
  EXPECT_EQ(mivo_glyph(&f, 0x1F601, buffer.data(), std::uint32_t(buffer.size()), &none),
            MIVO_GLYPH_MISSING);
}

// ---- Drawing, against a renderer of FreeType's own bitmaps ---------------

// The string drawn from FreeType's bitmaps into a mono-pages or mono-rows
// frame, the pen at (x, y) as Adafruit GFX places it: y is the lowest row
// of ink above the baseline, so a glyph's top row is y + 1 - bitmap_top.
Bytes draw_independently(FT_Face face, const std::u32string& text, int x, int y, int width,
                         int height, bool pages) {
  // A page is a band of 8 rows with one byte per column, while the other layout has one byte per 8
  // columns. A height or width that is not a multiple of 8 is rounded up.
  Bytes frame(pages ? std::size_t(width) * std::size_t((height + 7) / 8)
                    : std::size_t((width + 7) / 8) * std::size_t(height),
              0);
  int pen = x;
  for (const char32_t c : text) {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // A character that cannot be drawn is left out and the pen stays where it is.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      continue;
    }
    const FT_Bitmap& b = face->glyph->bitmap;
    for (unsigned r = 0; r < b.rows; ++r) {
      for (unsigned col = 0; col < b.width; ++col) {
        if (((b.buffer[r * unsigned(b.pitch) + col / 8] >> (7 - col % 8)) & 1) == 0) {
          continue;
        }
        const int px_ = pen + face->glyph->bitmap_left + int(col);
        const int py = y + 1 - face->glyph->bitmap_top + int(r);
        // Pixels outside the frame are dropped one by one, so a glyph across an edge keeps the
        // part that is inside.
        if (px_ < 0 || py < 0 || px_ >= width || py >= height) {
          continue;
        }
        if (pages) {
          // In a page the top row is the lowest bit: in a frame 128 wide, pixel (3, 13) is bit 5
          // of byte 128 + 3 = 131.
          frame[std::size_t(py / 8) * std::size_t(width) + std::size_t(px_)] |=
              std::uint8_t(1 << (py % 8));
        } else {
          // In rows the leftmost pixel is the highest bit: the same pixel is 0x10 of byte 13 * 16
          // = 208.
          frame[std::size_t(py) * std::size_t((width + 7) / 8) + std::size_t(px_ / 8)] |=
              std::uint8_t(0x80 >> (px_ % 8));
        }
      }
    }
    // Applied to glyphs without ink too, which is how a space moves the pen.
    pen += int(face->glyph->advance.x >> 6);
  }
  return frame;
}

TEST(FontDraw, TextDrawnFromPackedPiecesIsFreeTypesOwnInBothLayouts) {
  struct Case {
    const char* path;
    ft::Size size;
    const char* utf8;
    // The same text as `utf8`: one goes to mivo_draw_text, the other to FreeType, so both must be
    // changed together.
    std::u32string text;
  };
  const Case cases[] = {
      {MIVO_MISAKI_GOTHIC,
       {8, false},
       "美咲フォントで日本語を描く。",
       U"美咲フォントで日本語を描く。"},
      {MIVO_DEJAVU_SANS, {9, true}, "Hello, mivo! gjpqy", U"Hello, mivo! gjpqy"},
  };
  // Tells fonts that passed from fonts that were not there: the test is skipped only when neither
  // could be read.
  int ran = 0;
  for (const Case& c : cases) {
    const std::optional<Bytes> file = read_file(c.path);
    if (!file) {
      continue;
    }
    ++ran;
    std::vector<std::uint32_t> chars(c.text.begin(), c.text.end());
    // Sorting brings repeats together, such as the two l's in "Hello", for unique() to remove.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    const ft::Font font = render(*file, c.size, chars);
    ASSERT_EQ(font.error, ft::Error::none) << font.detail;
    // Needed by what follows: the first code point found serves as the start of a run, and that
    // holds only if none before it is missing.
    ASSERT_TRUE(font.missing.empty());
    const ft::Pieces pieces = ft::pack(font.bitmap, 256, false);
    std::vector<mivo_glyph_record> records;
    for (const ft::Glyph& g : font.glyphs) {
      records.push_back({g.bitmap_offset, g.width, g.height, g.x_advance, g.x_offset, g.y_offset});
    }
    std::vector<std::uint16_t> cps16(font.code_points.begin(), font.code_points.end());
    const mivo_font f = {pieces.stream.data(),
                         pieces.offsets.data(),
                         records.data(),
                         font.contiguous ? nullptr : cps16.data(),
                         nullptr,
                         font.contiguous ? font.code_points.front() : 0,
                         std::uint32_t(font.bitmap.size()),
                         std::uint16_t(font.glyphs.size()),
                         256,
                         font.y_advance};
    Independent in(*file, c.size);
    ASSERT_TRUE(in.ok());
    // Sized for pieces of 256, the same number given to pack() and in `f`; the three must agree.
    Bytes buffer(ft::glyph_buffer(font, 256));
    // Drawn at the left edge, and past the right and bottom edges too.
    for (const int x : {0, 90}) {
      for (const bool pages : {true, false}) {
        const int y = x == 0 ? 12 : 62;
        // 1024 bytes suit both layouts, since 128 and 64 are both multiples of 8.
        Bytes frame(128 * 64 / 8, 0);
        mivo_draw_text(&f, c.utf8, x, y, frame.data(), 128, 64,
                       pages ? MIVO_FRAME_MONO_PAGES : MIVO_FRAME_MONO_ROWS, buffer.data(),
                       std::uint32_t(buffer.size()));
        EXPECT_EQ(frame, draw_independently(in.face(), c.text, x, y, 128, 64, pages))
            << c.utf8 << " at " << x << (pages ? " pages" : " rows");
        // Without this, two frames left blank would count as a match.
        EXPECT_NE(frame, Bytes(frame.size(), 0));
      }
    }
  }
  if (ran == 0) {
    GTEST_SKIP() << "neither fonts-misaki nor fonts-dejavu-core is installed";
  }
}

}  // namespace
