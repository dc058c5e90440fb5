// SPDX-License-Identifier: MIT
// Draws splash.bmp, the 128 x 64 monochrome start-up screen that the
// examples pack: a frame, the word "mivo", a wave and a dithered bar, and
// splash.png, the same screen as an OLED shows it, ink lit white on black,
// for the examples that convert a picture, and splash.art, that screen as
// text, '#' for ink, which the firmware that prints it must match. The
// output is the same on every run.
//
//   mivo_make_splash [OUT_DIR]
//
// writes the three files into OUT_DIR (default: the current folder); run it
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

// A 1-bit grayscale PNG, 1 (white) where there is ink. The committed file's
// IDAT is zlib's at level 9, which only zlib itself makes again byte for
// byte.
bool png(const Ink& ink, Bytes& out) {
  Bytes raw;
  for (const auto& row : ink) {
    raw.push_back(0);  // no filter
    put_row(raw, row);
  }
  uLongf packed_size = compressBound(uLong(raw.size()));
  Bytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);

  Bytes ihdr;
  put_be(ihdr, kWidth, 4);
  put_be(ihdr, kHeight, 4);
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // 1-bit gray, not interlaced
  out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put_chunk(out, "IHDR", ihdr);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});
  return true;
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
  if (!png(ink, picture)) {
    std::fputs("mivo_make_splash: zlib failed\n", stderr);
    return 1;
  }
  const struct {
    const char* name;
    Bytes content;
  } files[] = {{"splash.bmp", bmp(ink)}, {"splash.png", picture}, {"splash.art", art(ink)}};
  for (const auto& file : files) {
    if (!write_file(dir + file.name, file.content)) {
      std::fprintf(stderr, "mivo_make_splash: cannot write %s%s\n", dir.c_str(), file.name);
      return 1;
    }
  }
  return 0;
}
