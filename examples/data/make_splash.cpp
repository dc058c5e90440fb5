// SPDX-License-Identifier: MIT
// Draws splash.bmp, the 128 x 64 monochrome start-up screen that the
// examples pack: a frame, the word "mivo", a wave and a dithered bar, and
// splash.png, the same screen as an OLED shows it, ink lit white on black,
// for the examples that convert a picture, and splash.art, that screen as
// text, '#' for ink, which the firmware that prints it must match; also
// colour.png, a 240 x 135 colour start-up screen of flat colours for a
// small TFT, and menu.png, a 128 x 256 monochrome menu taller than an
// OLED, which the firmware that draws in pieces draw. The output is the
// same on every run.
//
//   mivo_make_splash [OUT_DIR]
//
// writes the five files into OUT_DIR (default: the current folder); run it
// with examples/data to redraw the committed files.
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 128;
constexpr int kHeight = 64;

using Ink = std::array<std::array<bool, kWidth>, kHeight>;

struct Glyph {
  const char* rows[7];
};

// The word's letters, m, i, v and o, left to right.
const Glyph kGlyphs[] = {
    {{".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {{"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {{".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {{".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
};

const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

Ink draw() {
  Ink ink{};
  for (int x = 0; x < kWidth; ++x) {
    ink[0][x] = ink[kHeight - 1][x] = true;
  }
  for (int y = 0; y < kHeight; ++y) {
    ink[y][0] = ink[y][kWidth - 1] = true;
  }

  const int scale = 4;
  const int left = 18;
  const int top = 4;
  int n = 0;
  for (const Glyph& glyph : kGlyphs) {
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; glyph.rows[row][col] != '\0'; ++col) {
        if (glyph.rows[row][col] != '#') {
          continue;
        }
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            ink[top + row * scale + dy][left + n * 24 + col * scale + dx] = true;
          }
        }
      }
    }
    ++n;
  }

  // The angle in the order the committed wave was first computed in, and
  // nearbyint rounding halves to even as that computation did: the same
  // dots to the last one.
  const double pi = std::acos(-1.0);
  for (int x = 4; x < kWidth - 4; ++x) {
    const int y = 38 + int(std::nearbyint(3 * std::sin(double(x * 2) * pi / 31)));
    ink[y][x] = ink[y + 1][x] = true;
  }

  for (int y = 46; y < 58; ++y) {
    for (int x = 8; x < kWidth - 8; ++x) {
      const int level = 16 * (x - 8) / (kWidth - 16);
      ink[y][x] = kBayer[y % 4][x % 4] < level;
    }
  }
  return ink;
}

// One row as 1-bit pixels, the leftmost in the top bit.
void put_row(Bytes& out, const std::array<bool, kWidth>& row) {
  for (int byte = 0; byte < kWidth / 8; ++byte) {
    unsigned bits = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (row[byte * 8 + bit]) {
        bits |= 0x80u >> bit;
      }
    }
    out.push_back(std::uint8_t(bits));
  }
}

void put_le(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    out.push_back(std::uint8_t(value >> (8 * i)));
  }
}

void put_be(Bytes& out, std::uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) {
    out.push_back(std::uint8_t(value >> (8 * i)));
  }
}

Bytes bmp(const Ink& ink) {
  Bytes pixels;
  for (int y = kHeight - 1; y >= 0; --y) {  // bottom row first
    put_row(pixels, ink[y]);
  }
  const Bytes palette = {255, 255, 255, 0, 0, 0, 0, 0};  // 0 paper, 1 ink
  const auto offset = std::uint32_t(14 + 40 + palette.size());
  const auto size = std::uint32_t(pixels.size());
  Bytes out = {'B', 'M'};
  put_le(out, offset + size, 4);
  put_le(out, 0, 4);  // two reserved halves
  put_le(out, offset, 4);
  put_le(out, 40, 4);  // the info header's size
  put_le(out, kWidth, 4);
  put_le(out, kHeight, 4);  // positive: bottom row first
  put_le(out, 1, 2);        // planes
  put_le(out, 1, 2);        // bits a pixel
  put_le(out, 0, 4);        // no compression
  put_le(out, size, 4);
  put_le(out, 2835, 4);  // 72 dots an inch, both ways
  put_le(out, 2835, 4);
  put_le(out, 2, 4);  // colours used
  put_le(out, 2, 4);  // colours important
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

void put_chunk(Bytes& out, const char* kind, const Bytes& data) {
  put_be(out, std::uint32_t(data.size()), 4);
  Bytes body(kind, kind + 4);
  body.insert(body.end(), data.begin(), data.end());
  const uLong crc = crc32(0, body.data(), uInt(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  put_be(out, std::uint32_t(crc), 4);
}

// A PNG of width x height pixels of the given colour type (0 gray, 2 RGB)
// and bits a sample, from its rows each after its filter byte. The
// committed files' IDAT is zlib's at level 9, which only zlib itself makes
// again byte for byte.
bool png_of(int width, int height, std::uint8_t colour, std::uint8_t depth, const Bytes& raw,
            Bytes& out) {
  uLongf packed_size = compressBound(uLong(raw.size()));
  Bytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);

  Bytes ihdr;
  put_be(ihdr, std::uint32_t(width), 4);
  put_be(ihdr, std::uint32_t(height), 4);
  ihdr.insert(ihdr.end(), {depth, colour, 0, 0, 0});  // not interlaced
  out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put_chunk(out, "IHDR", ihdr);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});
  return true;
}

// A 1-bit grayscale PNG, 1 (white) where there is ink.
bool png(const Ink& ink, Bytes& out) {
  Bytes raw;
  for (const auto& row : ink) {
    raw.push_back(0);  // no filter
    put_row(raw, row);
  }
  return png_of(kWidth, kHeight, 0, 1, raw, out);
}

// The colour start-up screen: flat fills only, each colour exact in
// RGB565, so that a TFT shows what the PNG holds: a dark field, a bar at
// the top and one at the bottom, a light card with the word "mivo" on it,
// and three swatches.
bool colour_png(Bytes& out) {
  constexpr int w = 240;
  constexpr int h = 135;
  struct Fill {
    int x0, y0, x1, y1;
    std::uint32_t rgb;
  };
  std::vector<Fill> fills = {
      {0, 0, w, h, 0x102040},           // the field
      {0, 0, w, 14, 0xf88000},          // the top bar
      {0, h - 10, w, h, 0x2080c0},      // the bottom bar
      {30, 30, w - 30, 100, 0xf8f8f8},  // the card
      {60, 108, 90, 120, 0xf80000},     // the swatches
      {105, 108, 135, 120, 0x00fc00},  {150, 108, 180, 120, 0x0000f8},
  };
  // The word on the card, in the glyphs of the monochrome screen.
  const int scale = 8;
  int n = 0;
  for (const Glyph& glyph : kGlyphs) {
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; glyph.rows[row][col] != '\0'; ++col) {
        if (glyph.rows[row][col] == '#') {
          const int x = 42 + n * 42 + col * scale;
          const int y = 36 + row * scale;
          fills.push_back({x, y, x + scale, y + scale, 0x802080});
        }
      }
    }
    ++n;
  }
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      std::uint32_t rgb = 0;
      for (const Fill& f : fills) {
        if (x >= f.x0 && x < f.x1 && y >= f.y0 && y < f.y1) {
          rgb = f.rgb;  // the last fill that covers the pixel
        }
      }
      put_be(raw, rgb, 3);
    }
  }
  return png_of(w, h, 2, 8, raw, out);
}

// The menu: eight entries of 32 rows, each under a rule, with a box whose
// size, a bar whose length and a row of dots whose count tell it apart, so
// that every page of the picture differs from the others.
bool menu_png(Bytes& out) {
  constexpr int h = 256;
  std::vector<std::array<bool, kWidth>> ink(h);
  for (int entry = 0; entry < 8; ++entry) {
    const int top = entry * 32;
    for (int x = 0; x < kWidth; ++x) {
      ink[top][x] = true;
    }
    const int box = 6 + 2 * entry;
    for (int y = 0; y < box; ++y) {
      for (int x = 0; x < box; ++x) {
        ink[top + 4 + y][4 + x] = y == 0 || x == 0 || y == box - 1 || x == box - 1;
      }
    }
    for (int y = 8; y < 14; ++y) {
      for (int x = 28; x < 28 + 10 * (entry + 1) && x < kWidth - 2; ++x) {
        ink[top + y][x] = true;
      }
    }
    for (int dot = 0; dot <= entry; ++dot) {
      for (int y = 20; y < 24; ++y) {
        for (int x = 28 + dot * 8; x < 32 + dot * 8; ++x) {
          ink[top + y][x] = true;
        }
      }
    }
  }
  Bytes raw;
  for (const auto& row : ink) {
    raw.push_back(0);  // no filter
    put_row(raw, row);
  }
  return png_of(kWidth, h, 0, 1, raw, out);
}

Bytes art(const Ink& ink) {
  Bytes out;
  for (const auto& row : ink) {
    for (const bool dot : row) {
      out.push_back(dot ? '#' : '.');
    }
    out.push_back('\n');
  }
  return out;
}

bool write_file(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("usage: mivo_make_splash [OUT_DIR]\n", stderr);
    return 2;
  }
  const std::string dir = argc == 2 ? std::string(argv[1]) + "/" : std::string();
  const Ink ink = draw();
  Bytes picture;
  Bytes colour;
  Bytes menu;
  if (!png(ink, picture) || !colour_png(colour) || !menu_png(menu)) {
    std::fputs("mivo_make_splash: zlib failed\n", stderr);
    return 1;
  }
  const struct {
    const char* name;
    Bytes content;
  } files[] = {{"splash.bmp", bmp(ink)},
               {"splash.png", picture},
               {"splash.art", art(ink)},
               {"colour.png", colour},
               {"menu.png", menu}};
  for (const auto& file : files) {
    if (!write_file(dir + file.name, file.content)) {
      std::fprintf(stderr, "mivo_make_splash: cannot write %s%s\n", dir.c_str(), file.name);
      return 1;
    }
  }
  return 0;
}
