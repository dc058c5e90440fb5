// SPDX-License-Identifier: MIT
// Draws the two sample animations that mivo --frames packs:
// bounce.gif, 128 x 64 in black and white for a one-bit OLED, a ball that
// bounces across a still landscape (a frame, hills and a sun), and
// spin.gif, 64 x 64 in flat colours for an RGB565 TFT, a square that
// circles over still coloured bands. The output is the same on every run.
//
//   mivo_make_animations [OUT_DIR]
//
// writes both into OUT_DIR (default: the current folder); run it with
// examples/data to redraw the committed files.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gif_writer.h"

namespace {

namespace gif = mivo::gif;

bool save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* const f = std::fopen(path.c_str(), "wb");
  const bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return f != nullptr && std::fclose(f) == 0 && ok;
}

// 24 frames of a ball of radius 6 that crosses the screen and bounces
// three times, ink white (index 1) on black.
std::vector<std::uint8_t> bounce() {
  constexpr int kW = 128;
  constexpr int kH = 64;
  std::array<gif::Colour, 256> palette{};
  palette[1] = {255, 255, 255};
  std::vector<std::uint8_t> ground(std::size_t(kW) * kH, 0);
  const auto ink = [&](std::vector<std::uint8_t>& p, int x, int y) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) {
      p[std::size_t(y) * kW + std::size_t(x)] = 1;
    }
  };
  for (int x = 0; x < kW; ++x) {
    ink(ground, x, 0);
    ink(ground, x, kH - 1);
    // Hills: the ground line.
    const int hill = 52 + int(std::lround(4 * std::sin(x / 9.0)));
    for (int y = hill; y < kH; y += 2) {
      ink(ground, x, y);
    }
  }
  for (int y = 0; y < kH; ++y) {
    ink(ground, 0, y);
    ink(ground, kW - 1, y);
  }
  // The sun, top right, with its rays.
  for (int y = 4; y < 20; ++y) {
    for (int x = 100; x < 120; ++x) {
      const int dx = x - 110;
      const int dy = y - 12;
      if (dx * dx + dy * dy <= 25 || (dx * dy == 0 && dx * dx + dy * dy >= 49)) {
        ink(ground, x, y);
      }
    }
  }
  std::vector<gif::Frame> frames;
  constexpr int kFrames = 24;
  for (int k = 0; k < kFrames; ++k) {
    gif::Frame f;
    f.width = kW;
    f.height = kH;
    f.pixels = ground;
    f.delay = 4;
    const int cx = 10 + k * 100 / (kFrames - 1);
    const double phase = std::fmod(k * 3.0 / kFrames, 1.0);
    const int cy = 44 - int(std::lround(30 * 4 * phase * (1 - phase)));
    for (int y = cy - 6; y <= cy + 6; ++y) {
      for (int x = cx - 6; x <= cx + 6; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d <= 36) {
          // A ring with a highlight, so that the ball is no flat disc.
          const bool lit =
              d >= 20 || ((x - cx + 2) * (x - cx + 2) + (y - cy + 2) * (y - cy + 2) <= 2);
          if (x > 0 && x < kW - 1 && y > 0 && y < kH - 1) {
            f.pixels[std::size_t(y) * kW + std::size_t(x)] = lit ? 1 : 0;
          }
        }
      }
    }
    frames.push_back(f);
  }
  return gif::write(kW, kH, palette, frames);
}

// 16 frames of a 14 x 14 square that circles the middle over six bands
// of colour.
std::vector<std::uint8_t> spin() {
  constexpr int kW = 64;
  constexpr int kH = 64;
  std::array<gif::Colour, 256> palette{};
  const gif::Colour bands[6] = {{200, 30, 40}, {240, 140, 20}, {230, 220, 40},
                                {40, 170, 70}, {30, 90, 200},  {120, 40, 160}};
  for (int i = 0; i < 6; ++i) {
    palette[std::size_t(i)] = bands[i];
  }
  palette[6] = {255, 255, 255};
  palette[7] = {10, 10, 10};
  std::vector<gif::Frame> frames;
  constexpr int kFrames = 16;
  for (int k = 0; k < kFrames; ++k) {
    gif::Frame f;
    f.width = kW;
    f.height = kH;
    f.delay = 6;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        f.pixels.push_back(std::uint8_t(y * 6 / kH));
      }
    }
    const double a = 2 * 3.14159265358979 * k / kFrames;
    const int cx = 32 + int(std::lround(18 * std::cos(a)));
    const int cy = 32 + int(std::lround(18 * std::sin(a)));
    for (int y = cy - 7; y < cy + 7; ++y) {
      for (int x = cx - 7; x < cx + 7; ++x) {
        const bool edge = y == cy - 7 || y == cy + 6 || x == cx - 7 || x == cx + 6;
        f.pixels[std::size_t(y) * kW + std::size_t(x)] = edge ? 7 : 6;
      }
    }
    frames.push_back(f);
  }
  return gif::write(kW, kH, palette, frames);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? std::string(argv[1]) + "/" : std::string();
  if (!save(dir + "bounce.gif", bounce()) || !save(dir + "spin.gif", spin())) {
    std::fprintf(stderr, "mivo_make_animations: cannot write into %s\n",
                 dir.empty() ? "." : dir.c_str());
    return 1;
  }
  return 0;
}
