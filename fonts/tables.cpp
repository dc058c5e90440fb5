// SPDX-License-Identifier: MIT
// The font's tables: the bitmap packed in pieces, and the C header.
#include <algorithm>

#include "encoder.h"
#include "font.h"

namespace mivo::font {
namespace {

// Packs a font's glyph bitmap into separately compressed pieces and writes the font out as C
// header text. pack fills a Pieces with the compressed stream and the offset of each piece, and
// the other calls take that result, or a null pointer for a bitmap left unpacked. header_text
// builds the whole header in one string, top to bottom, and calls on glyph_buffer and table_bytes
// for the sizes it states. Glyph bitmaps hold one bit per pixel with no padding between rows, so
// only a glyph's last byte is rounded up: 5 by 7 is 35 bits, 5 bytes.
std::uint32_t glyph_bytes(const Glyph& g) { return (std::uint32_t(g.width) * g.height + 7) / 8; }

// "0x00, " entries, sixteen a line.
void append_bytes(std::string& text, const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += i % 16 == 0 ? "  " : " ";
    text += "0x";
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
    // A line ends after its sixteenth entry or at the last one, so 17 bytes give a full line and a
    // line of one.
    text += i + 1 == bytes.size() || i % 16 == 15 ? ",\n" : ",";
  }
  if (bytes.empty()) {
    text += "  0 /* C has no empty array */\n";
  }
}

// An empty vector adds no text, unlike in append_bytes, so callers pass at least one number: pack
// leaves one offset or more, and header_text needs a code point anyway.
template <typename T>
void append_numbers(std::string& text, const std::vector<T>& numbers, std::size_t per_line) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += i % per_line == 0 ? "  " : " ";
    text += std::to_string(numbers[i]) + "u,";
    text += i + 1 == numbers.size() || i % per_line == per_line - 1 ? "\n" : "";
  }
}

// The character as a comment's text: its code point, and itself when it
// is printable ASCII other than a comment's own characters.
std::string describe_char(std::uint32_t c) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "U+";
  // Four hex digits up to 0xFFFF, six above: 0x41 gives U+0041 and 0x1F600 gives U+01F600.
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    text += kDigits[(c >> shift) & 0xF];
  }
  if (c > 32 && c < 127 && c != '*' && c != '/' && c != '\\') {
    text += std::string(" '") + char(c) + "'";
  }
  return text;
}

}  // namespace

Pieces pack(const std::vector<std::uint8_t>& bitmap, std::uint32_t piece_size, bool best) {
  Pieces pieces;
  pieces.piece_size = piece_size;
  const auto n = std::uint32_t(bitmap.size());
  const auto call = best ? mivo_encode_pieces_best : mivo_encode_pieces;
  // The stream starts at the encoder's upper bound and is cut to the size the call returns.
  pieces.stream.resize(MIVO_ENCODE_BOUND(n));
  // One offset more than there are pieces, so that the end of the last piece can be read the same
  // way as the others.
  pieces.offsets.assign(MIVO_PIECES(n, piece_size) + 1, 0);
  pieces.stream.resize(call(bitmap.data(), n, piece_size, pieces.stream.data(),
                            std::uint32_t(pieces.stream.size()), pieces.offsets.data()));
  return pieces;
}

// Finds the largest run of unpacked bytes that any one glyph needs. A piece unpacks only as a
// whole, so a glyph costs every piece it touches, not just its own bytes. The result is at least
// 1, so it can size a C array even when no glyph has pixels.
std::uint32_t glyph_buffer(const Font& font, std::uint32_t piece_size) {
  std::uint32_t most = 1;
  for (const Glyph& g : font.glyphs) {
    const std::uint32_t n = glyph_bytes(g);
    // An empty glyph touches no piece, and n - 1 below would wrap around.
    if (n == 0) {
      continue;
    }
    // A piece size of 0 stands for an unpacked bitmap; it must not reach the divisions below.
    if (piece_size == 0) {
      most = std::max(most, n);
      continue;
    }
    const std::uint32_t first = g.bitmap_offset / piece_size;
    // The end of the glyph's last piece, capped because the bitmap's final piece may be short.
    // With pieces of 64, a glyph of 50 bytes at offset 100 ends at byte 149, in piece 2: end is
    // 192, first is 1, and 192 - 64 = 128 bytes are needed.
    const std::uint32_t end = std::min<std::uint32_t>(
        (std::uint32_t(g.bitmap_offset + n - 1) / piece_size + 1) * piece_size,
        std::uint32_t(font.bitmap.size()));
    most = std::max(most, end - first * piece_size);
  }
  return most;
}

// Counts what the font takes besides its bitmap or stream. A contiguous, unpacked font of 95
// glyphs takes 95 * 8 + 36 = 796 bytes.
std::size_t table_bytes(const Font& font, const Pieces* pieces) {
  const bool wide = !font.code_points.empty() && font.code_points.back() > 0xFFFF;
  const std::size_t points = font.contiguous ? 0 : font.code_points.size() * (wide ? 4 : 2);
  const std::size_t offsets = pieces != nullptr ? pieces->offsets.size() * 4 : 0;
  constexpr std::size_t kRecord = 8;
  constexpr std::size_t kFont = 36;
  return font.glyphs.size() * kRecord + points + offsets + kFont;
}

// name becomes part of macros and identifiers, so it must be valid in C, and about lands inside a
// comment, so it must not close one. The font needs at least one code point.
std::string header_text(const Font& font, const std::string& name, const Pieces* pieces,
                        const std::string& about) {
  const std::string guard = "MIVO_FONT_" + name + "_H";
  const std::size_t bitmap_size = font.bitmap.size();
  // The code points are sorted, so the last one decides the width for the whole table.
  const bool wide = font.code_points.back() > 0xFFFF;
  // A contiguous run starts at the first character asked for, which the
  // font may lack: its record leads the table all the same.
  std::uint32_t run_first = 0;
  // If 32 to 126 were asked for and the font lacks 32, the code points start at 33 but the run
  // starts at 32, and record i belongs to character 32 + i.
  if (font.contiguous) {
    run_first = font.code_points.front();
    for (const std::uint32_t m : font.missing) {
      run_first = std::min(run_first, m);
    }
  }
  std::string text = "/* " + name + ": " + about + ", " + std::to_string(font.code_points.size()) +
                     " glyphs, written by mivo --font";
  text += pieces != nullptr ? "; the bitmap's " + std::to_string(bitmap_size) +
                                  " bytes packed into " + std::to_string(pieces->stream.size()) +
                                  " in pieces of " + std::to_string(pieces->piece_size)
                            : "; the bitmap unpacked, " + std::to_string(bitmap_size) + " bytes";
  text +=
      "; the tables " + std::to_string(table_bytes(font, pieces)) + " bytes on a 32-bit core. */\n";
  text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
  text += "#define " + name + "_GLYPHS " + std::to_string(font.glyphs.size()) + "u\n";
  text += "#define " + name + "_BITMAP_SIZE " + std::to_string(bitmap_size) + "u\n";
  text += "#define " + name + "_Y_ADVANCE " + std::to_string(font.y_advance) + "u\n";
  text += "/* The bytes of the buffer that mivo_glyph needs for every glyph. */\n";
  text += "#define " + name + "_GLYPH_BUFFER " +
          std::to_string(glyph_buffer(font, pieces != nullptr ? pieces->piece_size : 0)) + "u\n";
  if (pieces != nullptr) {
    text += "#define " + name + "_PIECE_SIZE " + std::to_string(pieces->piece_size) + "u\n";
    text += "#define " + name + "_STREAM_SIZE " + std::to_string(pieces->stream.size()) + "u\n";
  }
  text +=
      "\n/* Defined before this header, it places the arrays: PROGMEM on AVR for\n"
      " * Adafruit GFX, which reads them so; mivo_glyph reads them as any data. */\n"
      "#ifndef MIVO_ARRAY_ATTRIBUTES\n#define MIVO_ARRAY_ATTRIBUTES\n#endif\n\n"
      "/* The records are GFXglyph where Adafruit GFX's gfxfont.h came first, else\n"
      " * mivo's mivo_glyph_record, the same fields, from mivo's Arduino library or\n"
      " * its codec. */\n"
      "#ifdef _GFXFONT_H_\n#define MIVO_FONT_GLYPH GFXglyph\n#else\n"
      "#ifdef ARDUINO\n#include <mivo.h>\n#else\n#include <mivo/glyph.h>\n#endif\n"
      "#define MIVO_FONT_GLYPH mivo_glyph_record\n#endif\n\n";
  text += pieces != nullptr ? "/* The pieced stream. */\n" : "/* The bitmap. */\n";
  text += "static const uint8_t " + name + "_bitmap[] MIVO_ARRAY_ATTRIBUTES = {\n";
  append_bytes(text, pieces != nullptr ? pieces->stream : font.bitmap);
  text += "};\n\n";
  if (pieces != nullptr) {
    text += "/* Piece k is bytes pieces[k] to pieces[k + 1] of the stream. */\n";
    text += "static const uint32_t " + name + "_pieces[] MIVO_ARRAY_ATTRIBUTES = {\n";
    append_numbers(text, pieces->offsets, 8);
    text += "};\n\n";
  }
  text += "/* bitmapOffset, width, height, xAdvance, xOffset, yOffset */\n";
  text += "static const MIVO_FONT_GLYPH " + name + "_glyphs[] MIVO_ARRAY_ATTRIBUTES = {\n";
  // Without a contiguous run, records and code points go in step, and a missing character has no
  // record.
  std::size_t next = 0;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = font.glyphs[i];
    std::uint32_t c = 0;
    if (font.contiguous) {
      c = run_first + std::uint32_t(i);
    } else {
      c = font.code_points[next++];
    }
    // The offset counts bytes of the unpacked bitmap even when the stream is packed. The binary
    // search relies on font.missing being sorted.
    text += "  {" + std::to_string(g.bitmap_offset) + ", " + std::to_string(g.width) + ", " +
            std::to_string(g.height) + ", " + std::to_string(g.x_advance) + ", " +
            std::to_string(g.x_offset) + ", " + std::to_string(g.y_offset) + "}, /* " +
            describe_char(c) +
            (std::binary_search(font.missing.begin(), font.missing.end(), c) ? ", missing" : "") +
            " */\n";
  }
  text += "};\n\n";
  if (!font.contiguous) {
    text += "/* The character of each record, sorted. */\n";
    text += std::string("static const ") + (wide ? "uint32_t " : "uint16_t ") + name +
            "_code_points[] MIVO_ARRAY_ATTRIBUTES = {\n";
    append_numbers(text, font.code_points, 10);
    text += "};\n\n";
  }
  text += "#ifdef MIVO_GLYPH_H\n";
  text += "static const mivo_font " + name + " = {\n";
  text += "  " + name + "_bitmap,\n";
  text += "  " + (pieces != nullptr ? name + "_pieces" : std::string("0")) + ",\n";
  // The records may have been declared as GFXglyph, hence the cast.
  text += "  (const mivo_glyph_record*)" + name + "_glyphs,\n";
  // At most one of the two code point tables is set; a contiguous font has neither and is looked
  // up from its first character.
  text += "  " + (!font.contiguous && !wide ? name + "_code_points" : std::string("0")) + ",\n";
  text += "  " + (!font.contiguous && wide ? name + "_code_points" : std::string("0")) + ",\n";
  // The initialiser is positional: first character, bitmap size, glyph count, piece size, line
  // advance. A piece size of 0 goes with the null pieces pointer.
  text += "  " + std::to_string(font.contiguous ? run_first : 0) + "u, " +
          std::to_string(bitmap_size) + "u, " + std::to_string(font.glyphs.size()) + "u, " +
          std::to_string(pieces != nullptr ? pieces->piece_size : 0) + "u, " +
          std::to_string(font.y_advance) + "u};\n";
  text += "#endif\n";
  // Adafruit GFX reads plain bitmaps by first and last character, both 16 bits wide, so a packed,
  // sparse or higher font gets no GFXfont. A run of 95 from 32 ends at 126.
  if (pieces == nullptr && font.contiguous && run_first + font.glyphs.size() - 1 <= 0xFFFF) {
    text += "\n/* For Adafruit GFX's setFont(&" + name + "_gfx). */\n";
    text += "#ifdef _GFXFONT_H_\n";
    text += "static const GFXfont " + name + "_gfx MIVO_ARRAY_ATTRIBUTES = {(uint8_t*)" + name +
            "_bitmap, (GFXglyph*)" + name + "_glyphs, " + std::to_string(run_first) + ", " +
            std::to_string(run_first + font.glyphs.size() - 1) + ", " +
            std::to_string(font.y_advance) + "};\n";
    text += "#endif\n";
  }
  // Undefined again so that the next font header chooses its record type afresh.
  text += "\n#undef MIVO_FONT_GLYPH\n#endif\n";
  return text;
}

}  // namespace mivo::font
