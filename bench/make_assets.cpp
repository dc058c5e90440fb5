// SPDX-License-Identifier: MIT
// Writes the small assets whose packed sizes the README's table of ratios
// gives (bench/ratios.sh): font-5x7.bin, a bitmap font as firmware keeps one;
// chime.wav, a sound sample; random-4k.bin, bytes without structure. The
// output is the same on every run and every machine.
//
//   mivo_make_assets [OUT_DIR]
//
// writes the three files into OUT_DIR (default: the current folder); run it
// with bench/data to write the committed files again.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Glyph {
  char code;
  const char* rows[7];
};

// 5 x 7 glyphs, each in an 8 x 8 cell: one byte per row, the leftmost dot
// in the top bit, an empty row below, as a display driver draws them.
const Glyph kGlyphs[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

const Glyph& glyph(char code) {
  for (const Glyph& g : kGlyphs) {
    if (g.code == code) {
      return g;
    }
  }
  return kGlyphs[0];  // the space: a blank cell where none is drawn
}

Bytes font() {
  Bytes table;
  for (int code = 32; code < 91; ++code) {  // the space to Z
    for (const char* line : glyph(char(code)).rows) {
      unsigned bits = 0;
      for (int col = 0; line[col] != '\0'; ++col) {
        if (line[col] == '#') {
          bits |= 0x80u >> col;
        }
      }
      table.push_back(std::uint8_t(bits));
    }
    table.push_back(0);
  }
  return table;
}

void put_le(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    out.push_back(std::uint8_t(value >> (8 * i)));
  }
}

void put_tag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(std::uint8_t(tag[i]));
  }
}

// Half a second of a bell-like two-tone chime, 8-bit unsigned PCM at 8000
// samples a second, mono, in a WAV file. The sums are written in the order
// the committed file was first computed in, and nearbyint rounds halves to
// even as that computation did, so every sample comes out the same.
Bytes chime() {
  const double pi = std::acos(-1.0);
  const std::uint32_t rate = 8000;
  const std::uint32_t count = 4000;
  Bytes samples;
  for (std::uint32_t n = 0; n < count; ++n) {
    const double t = double(n) / rate;
    const double level =
        std::exp(-6 * t) * (0.6 * std::sin(2 * pi * 880 * t) + 0.3 * std::sin(2 * pi * 1320 * t));
    samples.push_back(std::uint8_t(128 + int(std::nearbyint(120 * level))));
  }
  Bytes fmt;
  put_tag(fmt, "fmt ");
  put_le(fmt, 16, 4);    // the size of what follows
  put_le(fmt, 1, 2);     // PCM
  put_le(fmt, 1, 2);     // mono
  put_le(fmt, rate, 4);  // samples a second
  put_le(fmt, rate, 4);  // bytes a second
  put_le(fmt, 1, 2);     // bytes a sample
  put_le(fmt, 8, 2);     // bits a sample
  Bytes wav;
  put_tag(wav, "RIFF");
  put_le(wav, std::uint32_t(4 + fmt.size() + 8 + samples.size()), 4);
  put_tag(wav, "WAVE");
  wav.insert(wav.end(), fmt.begin(), fmt.end());
  put_tag(wav, "data");
  put_le(wav, std::uint32_t(samples.size()), 4);
  wav.insert(wav.end(), samples.begin(), samples.end());
  return wav;
}

// xorshift32 from a fixed seed, its top byte each step: the same bytes
// everywhere, whatever a library's own generator does.
Bytes random_bytes(std::size_t count) {
  std::uint32_t state = 2024;
  Bytes out;
  for (std::size_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    out.push_back(std::uint8_t(state >> 24));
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
    std::fputs("usage: mivo_make_assets [OUT_DIR]\n", stderr);
    return 2;
  }
  const std::string dir = argc == 2 ? std::string(argv[1]) + "/" : std::string();
  const struct {
    const char* name;
    Bytes content;
  } assets[] = {
      {"font-5x7.bin", font()}, {"chime.wav", chime()}, {"random-4k.bin", random_bytes(4096)}};
  for (const auto& asset : assets) {
    if (!write_file(dir + asset.name, asset.content)) {
      std::fprintf(stderr, "mivo_make_assets: cannot write %s%s\n", dir.c_str(), asset.name);
      return 1;
    }
  }
  return 0;
}
