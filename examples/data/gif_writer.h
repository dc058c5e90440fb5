// SPDX-License-Identifier: MIT
// A small GIF89a writer for the animations the project draws itself
// (make_animations.cpp) and for the tests' fixtures: one global palette of
// 256 colours, each frame a rectangle of palette indexes with its delay,
// disposal and transparent index, compressed as GIF's LZW compresses. The
// bytes are the same on every run.
#ifndef MIVO_GIF_WRITER_H
#define MIVO_GIF_WRITER_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace mivo::gif {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// How the decoder treats a frame's rectangle before the next frame: the
// GIF's disposal methods 0 to 3.
enum class Disposal : std::uint8_t { none = 0, keep = 1, background = 2, previous = 3 };

struct Frame {
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  // width * height palette indexes, rows top to bottom.
  std::vector<std::uint8_t> pixels;
  // Hundredths of a second.
  std::uint16_t delay = 10;
  Disposal disposal = Disposal::none;
  // The index that leaves the pixel beneath showing, or -1 for none.
  int transparent = -1;
};

inline void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t(v >> 8));
}

// The GIF of a `width` x `height` screen whose frames are `frames`.
inline std::vector<std::uint8_t> write(std::uint16_t width, std::uint16_t height,
                                       const std::array<Colour, 256>& palette,
                                       const std::vector<Frame>& frames) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, width);
  put16(out, height);
  // A global table of 2^(7 + 1) colours, 8 bits of colour resolution.
  out.push_back(0xF7);
  out.push_back(0);  // background colour index
  out.push_back(0);  // aspect ratio
  for (const Colour& c : palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  for (const Frame& f : frames) {
    // Graphic control extension: disposal, transparency, delay.
    out.insert(out.end(), {0x21, 0xF9, 4});
    out.push_back(std::uint8_t(unsigned(f.disposal) << 2 | (f.transparent >= 0 ? 1u : 0u)));
    put16(out, f.delay);
    out.push_back(std::uint8_t(f.transparent >= 0 ? f.transparent : 0));
    out.push_back(0);
    out.push_back(0x2C);
    put16(out, f.left);
    put16(out, f.top);
    put16(out, f.width);
    put16(out, f.height);
    out.push_back(0);  // no local table, not interlaced
    out.push_back(8);  // minimum code size
    // LZW codes of 9 to 12 bits, least significant bit first; a clear
    // code starts the table again when it is full.
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int count = 0;
    int size = 9;
    const auto code = [&](unsigned c) {
      bits |= std::uint32_t(c) << count;
      count += size;
      while (count >= 8) {
        data.push_back(std::uint8_t(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    };
    // The code of a string and one more index, or 0 when it has none.
    std::vector<std::uint16_t> table(std::size_t(4096) * 256, 0);
    code(256);
    if (!f.pixels.empty()) {
      unsigned last = 257;  // the table's last code
      unsigned prefix = f.pixels[0];
      for (std::size_t i = 1; i < f.pixels.size(); ++i) {
        const std::size_t key = std::size_t(prefix) * 256 + f.pixels[i];
        if (table[key] != 0) {
          prefix = table[key];
          continue;
        }
        code(prefix);
        ++last;
        table[key] = std::uint16_t(last);
        if (last >= (1u << size) && size < 12) {
          ++size;
        }
        if (last == 4095) {
          code(256);
          std::fill(table.begin(), table.end(), std::uint16_t(0));
          size = 9;
          last = 257;
        }
        prefix = f.pixels[i];
      }
      code(prefix);
    }
    code(257);
    if (count > 0) {
      data.push_back(std::uint8_t(bits & 0xFF));
    }
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t n = data.size() - at < 255 ? data.size() - at : 255;
      out.push_back(std::uint8_t(n));
      out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace mivo::gif

#endif
