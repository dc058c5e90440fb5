// SPDX-License-Identifier: MIT
// The font firmware's screen drawn on the host from FreeType's own bitmaps,
// with none of mivo's code: the same strings at the same pens, each glyph
// loaded and rendered by FreeType in one call (FT_LOAD_RENDER |
// FT_LOAD_TARGET_MONO) and placed as Adafruit GFX places it (its top row at
// y + 1 - bitmap_top), printed as the firmware prints its frame.
//   mivo_font_art MISAKI.ttf DEJAVU.ttf
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 64;

struct Line {
  std::u32string text;
  int x;
  int y;
};

// Draws `lines` in the face at `file`; false when FreeType cannot.
bool draw(FT_Library library, const char* file, bool points, int size,
          const std::vector<Line>& lines, std::vector<std::string>& screen) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file, 0, &face) != 0) {
    return false;
  }
  const FT_Error e = points ? FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 141, 141)
                            : FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
  bool ok = e == 0;
  for (const Line& line : lines) {
    int pen = line.x;
    for (const char32_t c : line.text) {
      const FT_UInt index = FT_Get_Char_Index(face, c);
      if (!ok || index == 0 ||
          FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
        ok = false;
        break;
      }
      const FT_GlyphSlot g = face->glyph;
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          const int x = pen + g->bitmap_left + int(col);
          const int y = line.y + 1 - g->bitmap_top + int(r);
          const unsigned char byte = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + col / 8];
          if (((byte >> (7 - col % 8)) & 1) != 0 && x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
            screen[std::size_t(y)][std::size_t(x)] = '#';
          }
        }
      }
      pen += int(g->advance.x >> 6);
    }
  }
  FT_Done_Face(face);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: mivo_font_art MISAKI.ttf DEJAVU.ttf\n", stderr);
    return 2;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    return 1;
  }
  FT_UInt v35 = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(library, "truetype", "interpreter-version", &v35);
  std::vector<std::string> screen(kHeight, std::string(kWidth, '.'));
  // The firmware's lines: misaki's second line a y_advance (8 px) lower.
  const bool ok =
      draw(library, argv[1], false, 8,
           {{U"美咲フォントで日本語を描く。", 0, 7}, {U"小さな画面に文字を出す", 0, 15}}, screen) &&
      draw(library, argv[2], true, 9, {{U"Hello, mivo!", 0, 40}}, screen);
  FT_Done_FreeType(library);
  if (!ok) {
    std::fputs("mivo_font_art: FreeType cannot draw the lines\n", stderr);
    return 1;
  }
  for (const std::string& row : screen) {
    std::puts(row.c_str());
  }
  return 0;
}
