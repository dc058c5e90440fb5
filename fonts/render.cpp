// SPDX-License-Identifier: MIT
// Glyphs through FreeType: the face, its size, and each glyph's monochrome
// bitmap and metrics.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstdlib>
#include <limits>
#include <memory>

#include "font.h"

namespace mivo::font {
namespace {

// Turns a font file in memory into glyph records and one shared bitmap, through FreeType. render
// opens the library and a face, sets the size before it loads a glyph, then walks the characters
// in order while add_glyph appends bits and a record to the Font. A failure in a helper makes
// render return a fresh Font from failed, so half-built tables never reach the caller. The closers
// release the handles on each return path; the face is declared after the library and so closes
// first, which matters because closing the library also destroys its faces.
struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

Font failed(Error error, const std::string& detail) {
  Font font;
  font.error = error;
  font.detail = detail;
  return font;
}

std::string hex(std::uint32_t code_point) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Six digits past U+FFFF and four otherwise: 0x41 gives U+0041, 0x1F600 gives U+01F600.
  for (int shift = code_point > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    text += kDigits[(code_point >> shift) & 0xF];
  }
  return "U+" + text;
}

// A strike's size in whole pixels, as FreeType rounds y_ppem.
int strike_pixels(const FT_Bitmap_Size& strike) { return int((strike.y_ppem + 32) >> 6); }

// Sets the face to `size`: an outline font is scaled, a bitmap font takes
// the strike of as many pixels (points become (141 N + 36) / 72 pixels).
std::string set_size(FT_Face face, const Size& size) {
  // An empty string means success; other text becomes the error's detail.
  if (FT_IS_SCALABLE(face)) {
    // Character sizes are in 1/64 point, and width 0 means the same as the height: 9pt is passed
    // as 576, which at 141 dots an inch scales to 17.625 pixels.
    const FT_Error e = size.points
                           ? FT_Set_Char_Size(face, 0, FT_F26Dot6(size.value) * 64, 141, 141)
                           : FT_Set_Pixel_Sizes(face, 0, FT_UInt(size.value));
    return e != 0 ? "FreeType cannot scale the face to " + size_name(size) : "";
  }
  // Adding half of 72 rounds to nearest: 9pt gives 1305 / 72, so 18 pixels.
  const int pixels = size.points ? (141 * size.value + 36) / 72 : size.value;
  std::string sizes;
  for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
    const FT_Bitmap_Size& strike = face->available_sizes[i];
    // Either the rounded ppem or the strike's height may match, and the first such strike wins;
    // the list for the refusal names the ppem sizes.
    if (strike_pixels(strike) == pixels || strike.height == pixels) {
      return FT_Select_Size(face, i) != 0
                 ? "FreeType cannot select the face's " + std::to_string(pixels) + "px strike"
                 : "";
    }
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(strike_pixels(strike)) + "px";
  }
  return "the face has no " + size_name(size) + " (" + std::to_string(pixels) +
         "px) size; it has " + (sizes.empty() ? std::string("none") : sizes);
}

// The bit of pixel x in a row of the rendered bitmap.
bool pixel(const FT_Bitmap& bitmap, const unsigned char* row, unsigned x) {
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
    return ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
  }
  // An embedded gray strike: half of its levels and more are ink.
  const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
  // Doubling the level avoids halving an odd count: of 256 levels 128 is ink, of 5 levels 3 is.
  return 2 * unsigned(row[x]) >= levels;
}

template <typename T>
bool fits(long value) {
  return value >= long(std::numeric_limits<T>::min()) &&
         value <= long(std::numeric_limits<T>::max());
}

// Renders the glyph of `index` into `font`: its record, and its bits after
// the bitmap's end; the error and its line when it cannot.
Error add_glyph(FT_Face face, FT_UInt index, std::uint32_t code_point, Font& font,
                std::string& fault) {
  const std::string which = " of " + hex(code_point);
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) {
    fault = "FreeType cannot load the glyph" + which;
    return Error::bad_glyph;
  }
  // The slot belongs to the face and the next load overwrites it, so everything needed is copied
  // into `font` before returning.
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    fault = "FreeType cannot render the glyph" + which;
    return Error::bad_glyph;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    fault = "the glyph" + which + " has a bitmap of neither one bit nor gray levels";
    return Error::bad_glyph;
  }
  // A damaged strike can give a size without pixels, or rows shorter than
  // its width.
  const unsigned row_bytes =
      bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bitmap.width + 7) / 8 : bitmap.width;
  // A glyph without pixels, such as a space, passes without a buffer and gets a record but no
  // bitmap bytes.
  if (bitmap.width != 0 && bitmap.rows != 0 &&
      (bitmap.buffer == nullptr || unsigned(std::abs(bitmap.pitch)) < row_bytes)) {
    fault = "FreeType gives the glyph" + which + " a bitmap of " + std::to_string(bitmap.width) +
            "x" + std::to_string(bitmap.rows) + " px without the bytes for it";
    return Error::bad_glyph;
  }
  const long advance = long(slot->advance.x >> 6);
  // FreeType counts bitmap_top upwards from the baseline, the record downwards: a top of 12 gives
  // -11.
  const long y_offset = 1L - long(slot->bitmap_top);
  // Checked before the narrowing casts below, which would otherwise change the values silently.
  if (bitmap.width > 255 || bitmap.rows > 255 || !fits<std::uint8_t>(advance) ||
      !fits<std::int8_t>(long(slot->bitmap_left)) || !fits<std::int8_t>(y_offset)) {
    fault = "the glyph" + which + " is " + std::to_string(bitmap.width) + "x" +
            std::to_string(bitmap.rows) + " px with advance " + std::to_string(advance) +
            ", offset " + std::to_string(slot->bitmap_left) + "," + std::to_string(y_offset) +
            ", past the 8-bit fields of a glyph record";
    return Error::bad_glyph;
  }
  // Just the start must fit 16 bits; the last glyph's bits may run past byte 65535.
  if (font.bitmap.size() > 0xFFFF) {
    fault = "the glyph" + which + " would start at byte " + std::to_string(font.bitmap.size()) +
            " of the bitmap, past the 65535 that a glyph record's 16-bit bitmapOffset reaches; "
            "ask for fewer characters or a smaller size";
    return Error::too_large;
  }
  Glyph glyph;
  glyph.bitmap_offset = std::uint16_t(font.bitmap.size());
  glyph.width = std::uint8_t(bitmap.width);
  glyph.height = std::uint8_t(bitmap.rows);
  glyph.x_advance = std::uint8_t(advance);
  glyph.x_offset = std::int8_t(slot->bitmap_left);
  glyph.y_offset = std::int8_t(y_offset);
  const unsigned pitch = unsigned(std::abs(bitmap.pitch));
  unsigned bit = 0;
  std::uint8_t byte = 0;
  // bit and byte carry over from row to row, so rows are not padded: a 5x3 glyph is 15 bits in 2
  // bytes.
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    // A negative pitch lists the rows bottom up.
    const unsigned stored = bitmap.pitch >= 0 ? y : bitmap.rows - 1 - y;
    const unsigned char* row = bitmap.buffer + std::size_t(stored) * pitch;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      byte = std::uint8_t(byte | (pixel(bitmap, row, x) ? 0x80 >> bit : 0));
      if (++bit == 8) {
        font.bitmap.push_back(byte);
        bit = 0;
        byte = 0;
      }
    }
  }
  // Flushes the last partial byte with zeros in its low bits, so that the next glyph starts on a
  // whole byte, as bitmap_offset requires.
  if (bit != 0) {
    font.bitmap.push_back(byte);
  }
  font.glyphs.push_back(glyph);
  return Error::none;
}

}  // namespace

Font render(const std::uint8_t* file, std::size_t size, const Size& font_size,
            const std::vector<std::uint32_t>& chars) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) {
    return failed(Error::not_a_font, "FreeType cannot start");
  }
  const Library library(raw_library);
  // Version 35 hints as the fonts of Adafruit GFX were made; a FreeType
  // without the property keeps its own, which the note says.
  FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(raw_library, "truetype", "interpreter-version", &interpreter);
  FT_Face raw_face = nullptr;
  // FT_Long may be narrower than size_t, so the size is checked before the cast. FreeType reads
  // `file` in place, so the bytes must stay valid while the face is open.
  if (size > std::size_t(std::numeric_limits<FT_Long>::max()) ||
      FT_New_Memory_Face(raw_library, file, FT_Long(size), 0, &raw_face) != 0) {
    return failed(Error::not_a_font, "FreeType reads no font face from the file");
  }
  const Face face(raw_face);
  const std::string refusal = set_size(raw_face, font_size);
  if (!refusal.empty()) {
    return failed(Error::no_such_size, refusal);
  }
  Font font;
  const std::string family = raw_face->family_name != nullptr ? raw_face->family_name : "";
  const std::string style = raw_face->style_name != nullptr ? raw_face->style_name : "";
  font.family = family + (family.empty() || style.empty() ? "" : " ") + style;
  const long height = long(raw_face->size->metrics.height >> 6);
  if (!fits<std::uint8_t>(height)) {
    return failed(Error::bad_glyph, "the line height of " + std::to_string(height) +
                                        " px is past the 8-bit yAdvance");
  }
  font.y_advance = std::uint8_t(height);
  // With `chars` sorted and free of repeats, the span equals the count just when there is no gap:
  // 65, 66, 68 spans 4 but counts 3. The empty test guards back() and front().
  font.contiguous = !chars.empty() && chars.back() - chars.front() + 1 == chars.size();
  if (font.contiguous && chars.size() > 0xFFFF) {
    return failed(Error::too_large, "a run of " + std::to_string(chars.size()) +
                                        " characters needs more than 65535 glyph records");
  }
  for (const std::uint32_t code_point : chars) {
    const FT_UInt index = FT_Get_Char_Index(raw_face, FT_ULong(code_point));
    // Index 0 is FreeType's answer for a character the face does not map. In a contiguous run the
    // blank record keeps record k at code point first + k.
    if (index == 0) {
      font.missing.push_back(code_point);
      if (font.contiguous) {
        font.glyphs.emplace_back();
      }
      continue;
    }
    std::string fault;
    const Error error = add_glyph(raw_face, index, code_point, font, fault);
    if (error != Error::none) {
      return failed(error, fault);
    }
    font.code_points.push_back(code_point);
  }
  // Tests code_points rather than glyphs, since a contiguous run holds blank records even when
  // every character is missing.
  if (font.code_points.empty()) {
    return failed(Error::no_glyphs, "the font has none of the characters asked for");
  }
  // Glyphs without pixels add no bitmap bytes, so the offset check in add_glyph does not bound the
  // number of records.
  if (font.glyphs.size() > 0xFFFF) {
    return failed(Error::too_large, std::to_string(font.glyphs.size()) +
                                        " glyphs need more than 65535 glyph records");
  }
  return font;
}

}  // namespace mivo::font
