/* SPDX-License-Identifier: MIT */
// The font stage: a font file turned into the glyph bitmaps and records
// that Adafruit GFX takes, for the characters a firmware uses, and the
// bitmaps packed in pieces that unpack one at a time (codec/glyph.h).
//
// Pure functions over memory: file bytes in, tables and C text out. The
// fonts are read by Debian's FreeType, with its own memory only; nothing
// here opens a file, keeps state between calls or reads the locale or the
// clock. doc/fonts.md states every field and bit.
//
//   mivo::font::Size size;
//   mivo::font::parse_size("9pt", size);
//   const mivo::font::Font f = mivo::font::render(file, n, size, mivo::font::kAscii);
//   if (f.error != mivo::font::Error::none) {
//     puts(f.detail.c_str());
//   }  // else f.glyphs, f.bitmap, f.code_points
#ifndef MIVO_FONTS_FONT_H
#define MIVO_FONTS_FONT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mivo::font {

// A size as --font takes it: N pixels ("12px"), or N points at 141 dots an
// inch ("9pt"), from 1 to 255.
struct Size {
  int value = 0;
  bool points = false;
};

// Reads "Npx" or "Npt"; false, leaving `size` as it is, for any other text.
bool parse_size(std::string_view text, Size& size);

// "12px" or "9pt".
std::string size_name(const Size& size);

// Reads RANGES as --chars takes them: ranges "A-B" and single code points,
// ',' between them, each number decimal or 0x hexadecimal, at most
// 0x10FFFF, A <= B. The code points sorted and without repeats; false with
// `why` (the end of a sentence) for any other text.
bool parse_ranges(std::string_view text, std::vector<std::uint32_t>& code_points, std::string& why);

// Every character of UTF-8 text, sorted and without repeats; line ends
// (U+000A, U+000D) and a byte order mark at the start are left out. False
// with `why` for bytes that are not UTF-8 (an overlong form, a surrogate,
// a code point past U+10FFFF, a sequence cut short).
bool chars_of_text(const std::uint8_t* text, std::size_t size,
                   std::vector<std::uint32_t>& code_points, std::string& why);

// The default set of characters: 32 to 126.
std::vector<std::uint32_t> ascii();

// A glyph record, field for field Adafruit GFX's: the bitmap's first byte,
// its size in pixels, the advance in whole pixels, and the bitmap's top
// left corner from the pen's position on the baseline.
struct Glyph {
  std::uint16_t bitmap_offset = 0;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t x_advance = 0;
  std::int8_t x_offset = 0;
  std::int8_t y_offset = 0;
};

enum class Error {
  none,
  // FreeType reads no face from the file.
  not_a_font,
  // A face without the size asked for (`detail` lists the sizes it has),
  // or FreeType fails to scale it.
  no_such_size,
  // A glyph that FreeType fails to load or render, or whose size or
  // position the record's 8-bit fields cannot hold.
  bad_glyph,
  // A glyph starts past byte 65535 of the bitmap, which bitmapOffset's 16
  // bits cannot reach: the font is refused, not split.
  too_large,
  // None of the characters asked for is in the font.
  no_glyphs,
};

struct Font {
  Error error = Error::none;
  // One line of English about the error, without a line end; empty for
  // none.
  std::string detail;
  // The face's family and style names, as FreeType gives them.
  std::string family;
  // The line height, size->metrics.height >> 6 (GFX's yAdvance).
  std::uint8_t y_advance = 0;
  // Whether the characters asked for form one run first..last; then
  // `glyphs` holds a record for each code point of the run, and one the
  // font lacks is all zeros (it draws nothing and moves the pen by none).
  bool contiguous = false;
  // The characters that have a glyph, sorted; one for each record unless
  // `contiguous`.
  std::vector<std::uint32_t> code_points;
  std::vector<Glyph> glyphs;
  // The characters asked for that the font lacks, sorted.
  std::vector<std::uint32_t> missing;
  // The bitmaps, each glyph's from its bitmap_offset: (width * height + 7)
  // / 8 bytes, bits most significant first, row after row with no padding.
  std::vector<std::uint8_t> bitmap;
};

// The font in `file`, at `size`, for the characters `chars` (sorted,
// without repeats). The TrueType bytecode interpreter runs as version 35
// where FreeType offers that property; each glyph is loaded with
// FT_LOAD_TARGET_MONO and rendered with FT_RENDER_MODE_MONO. On an error
// only `error` and `detail` are set.
Font render(const std::uint8_t* file, std::size_t size, const Size& font_size,
            const std::vector<std::uint32_t>& chars);

// The bitmap cut into pieces of `piece_size` bytes (a multiple of 8; the
// last one may be shorter) by mivo_encode_pieces, or
// mivo_encode_pieces_best when `best`: bytes offsets[k] to offsets[k + 1]
// of `stream` decode alone to piece k, and the stream decodes whole to the
// bitmap.
struct Pieces {
  std::uint32_t piece_size = 0;
  std::vector<std::uint8_t> stream;
  std::vector<std::uint32_t> offsets;
};
inline constexpr std::uint32_t kDefaultPiece = 256;
// The largest multiple of 8 that mivo_font's 16-bit piece_size holds.
inline constexpr std::uint32_t kMaxPiece = 65528;
Pieces pack(const std::vector<std::uint8_t>& bitmap, std::uint32_t piece_size, bool best);

// The bytes that mivo_glyph needs in its caller's buffer for this font:
// the pieces that the largest glyph spans, whole; or the largest glyph's
// bitmap when `piece_size` is 0 (unpacked).
std::uint32_t glyph_buffer(const Font& font, std::uint32_t piece_size);

// The bytes the tables take in firmware beside the bitmap or the stream:
// glyph records at 8 bytes (a 32-bit core's GFXglyph; 7 on AVR), the code
// point table (2 bytes a character, 4 where one is past U+FFFF), the piece
// offsets (4 bytes each) and the mivo_font record (36 bytes on a 32-bit
// core).
std::size_t table_bytes(const Font& font, const Pieces* pieces);

// The C header of the font, named `name` (an identifier the tool's header
// writer accepts): the bitmap unpacked when `pieces` is null, else the
// pieced stream and its offsets; the records, the code points of a sparse
// set, the mivo_font record for codec/glyph.h's calls, and, unpacked and
// contiguous, a GFXfont record for Adafruit GFX. `about` is the comment's
// description of the source ("DejaVu Sans Book 9pt").
std::string header_text(const Font& font, const std::string& name, const Pieces* pieces,
                        const std::string& about);

}  // namespace mivo::font

#endif
