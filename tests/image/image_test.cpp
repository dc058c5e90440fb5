// SPDX-License-Identifier: MIT
// The picture stage against the fixtures (the same pixels in every format
// and variant) and against a model of each layout written here from
// doc/images.md, not from the library's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostile.h"
#include "image.h"

namespace {

namespace img = mivo::image;
using Bytes = std::vector<std::uint8_t>;

Bytes read_fixture(const std::string& name) {
  std::ifstream file(std::string(MIVO_IMAGE_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// --- The model --------------------------------------------------------

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colour a pixel shows before it is reduced: drawn over the
// background; its own with an alpha plane of bytes.
Rgb shown(const img::Pixels& p, const img::Options& o, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* c = &p.rgba[(std::size_t(y) * p.width + x) * 4];
  const Rgb bg{int(o.background >> 16), int(o.background >> 8 & 255), int(o.background & 255)};
  if (o.alpha == 8) {
    return {c[0], c[1], c[2]};
  }
  const int a = c[3];
  return {(c[0] * a + bg.r * (255 - a) + 127) / 255, (c[1] * a + bg.g * (255 - a) + 127) / 255,
          (c[2] * a + bg.b * (255 - a) + 127) / 255};
}

// A pixel a mask leaves out: 0 in every layout, outside the diffusion.
bool masked(const img::Pixels& p, const img::Options& o, std::uint32_t x, std::uint32_t y) {
  return o.alpha == 1 && p.rgba[(std::size_t(y) * p.width + x) * 4 + 3] < 128;
}

int luma(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

int dist(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

bool indexed(img::Layout l) {
  return l == img::Layout::indexed1 || l == img::Layout::indexed2 || l == img::Layout::indexed4 ||
         l == img::Layout::indexed8;
}

int index_bits(img::Layout l) {
  return l == img::Layout::indexed1   ? 1
         : l == img::Layout::indexed2 ? 2
         : l == img::Layout::indexed4 ? 4
                                      : 8;
}

bool mono(img::Layout l) {
  return l == img::Layout::mono_rows || l == img::Layout::mono_xbm || l == img::Layout::mono_pages;
}

// Exact for the products of the model's Otsu below (GCC and Clang).
__extension__ using Wide = __int128;

// Otsu's method as doc/images.md states it, compared exactly: the T whose
// (w0 S - n S0)^2 / (w0 w1) is largest, the smallest of equals, else 128.
int model_otsu(const img::Pixels& p, const img::Options& o) {
  std::vector<long long> hist(256, 0);
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      if (!masked(p, o, x, y)) {
        ++hist[std::size_t(luma(shown(p, o, x, y)))];
      }
    }
  }
  long long n = 0;
  long long s = 0;
  for (int v = 0; v < 256; ++v) {
    n += hist[std::size_t(v)];
    s += hist[std::size_t(v)] * v;
  }
  int best = 128;
  Wide best_num = -1;
  Wide best_den = 1;
  for (int t = 1; t < 256; ++t) {
    long long w0 = 0;
    long long s0 = 0;
    for (int v = 0; v < t; ++v) {
      w0 += hist[std::size_t(v)];
      s0 += hist[std::size_t(v)] * v;
    }
    if (w0 == 0 || w0 == n) {
      continue;
    }
    const Wide d = Wide(w0) * s - Wide(n) * s0;
    const Wide num = d * d;
    const Wide den = Wide(w0) * (n - w0);
    if (best_num < 0 || num * best_den > best_num * den) {
      best = t;
      best_num = num;
      best_den = den;
    }
  }
  return best;
}

// The palette before renumbering: the picture's colours when they fit, in
// the order they first appear, else median cut as doc/images.md states it.
std::vector<Rgb> model_palette(const std::vector<Rgb>& colours, std::size_t most) {
  std::vector<Rgb> first;
  for (const Rgb& c : colours) {
    if (std::find(first.begin(), first.end(), c) == first.end()) {
      first.push_back(c);
    }
  }
  if (first.size() <= most) {
    return first;
  }
  // Boxes of colours with their counts.
  using Box = std::vector<std::pair<Rgb, long long>>;
  Box all;
  for (const Rgb& c : first) {
    all.emplace_back(c, std::count(colours.begin(), colours.end(), c));
  }
  const auto key = [](const Rgb& c) { return c.r << 16 | c.g << 8 | c.b; };
  std::sort(all.begin(), all.end(),
            [&](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
  const auto ch = [](const Rgb& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
  std::vector<Box> boxes = {all};
  while (boxes.size() < most) {
    int pick = -1;
    int pick_spread = 0;
    int pick_k = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        int lo = 255;
        int hi = 0;
        for (const auto& e : boxes[i]) {
          lo = std::min(lo, ch(e.first, k));
          hi = std::max(hi, ch(e.first, k));
        }
        if (hi - lo > pick_spread) {
          pick = int(i);
          pick_spread = hi - lo;
          pick_k = k;
        }
      }
    }
    if (pick < 0) {
      break;
    }
    Box b = boxes[std::size_t(pick)];
    std::stable_sort(b.begin(), b.end(), [&](const auto& x, const auto& y) {
      return ch(x.first, pick_k) < ch(y.first, pick_k);
    });
    long long total = 0;
    for (const auto& e : b) {
      total += e.second;
    }
    long long so_far = 0;
    int median = 0;
    for (const auto& e : b) {
      so_far += e.second;
      if (2 * so_far >= total) {
        median = ch(e.first, pick_k);
        break;
      }
    }
    // After the median, or before it when nothing lies above it.
    const bool above = std::any_of(b.begin(), b.end(),
                                   [&](const auto& e) { return ch(e.first, pick_k) > median; });
    Box low;
    Box high;
    for (const auto& e : b) {
      const int c = ch(e.first, pick_k);
      (above ? c <= median : c < median) ? low.push_back(e) : high.push_back(e);
    }
    boxes[std::size_t(pick)] = low;
    boxes.insert(boxes.begin() + pick + 1, high);
  }
  std::vector<Rgb> palette;
  for (const Box& b : boxes) {
    long long n = 0;
    long long sum[3] = {0, 0, 0};
    for (const auto& e : b) {
      n += e.second;
      for (int k = 0; k < 3; ++k) {
        sum[k] += e.second * ch(e.first, k);
      }
    }
    palette.push_back(
        {int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n)});
  }
  return palette;
}

struct Model {
  Bytes bytes;
  std::vector<std::uint32_t> palette;
  int threshold = 128;
};

// Every pixel's value, row by row, before packing; an indexed layout's
// palette and the threshold into `m`.
std::vector<std::vector<unsigned>> model_values(const img::Pixels& p, const img::Options& o,
                                                Model& m) {
  const int w = int(p.width);
  const int h = int(p.height);
  std::vector<std::vector<unsigned>> v(std::size_t(h), std::vector<unsigned>(std::size_t(w), 0));
  const bool is_mono = mono(o.layout);
  const bool bwr = o.layout == img::Layout::bwr;
  const int gray_levels = o.layout == img::Layout::gray4   ? 15
                          : o.layout == img::Layout::gray2 ? 3
                                                           : 0;
  m.threshold = o.auto_threshold ? model_otsu(p, o) : o.threshold;
  const int t = m.threshold;
  std::vector<Rgb> palette;
  if (indexed(o.layout) && w > 0) {
    std::vector<Rgb> colours;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        colours.push_back(shown(p, o, std::uint32_t(x), std::uint32_t(y)));
      }
    }
    palette = model_palette(colours, std::size_t(1) << index_bits(o.layout));
  }
  const auto nearest = [&](Rgb c) {
    unsigned best = 0;
    for (unsigned i = 1; i < palette.size(); ++i) {
      if (dist(palette[i], c) < dist(palette[best], c)) {
        best = i;
      }
    }
    return best;
  };
  // The error each pixel has received, over the whole picture, for each of
  // three channels (one for luminance).
  std::vector<std::vector<std::array<int, 3>>> err(
      std::size_t(h), std::vector<std::array<int, 3>>(std::size_t(w), {0, 0, 0}));
  const auto diffuse = [&](int x, int y, int k, int e) {
    const int parts[3] = {e * 7 / 16, e * 3 / 16, e * 5 / 16};
    const int last = e - parts[0] - parts[1] - parts[2];
    const int dx[4] = {1, -1, 0, 1};
    const int dy[4] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      const int nx = x + dx[i];
      const int ny = y + dy[i];
      if (nx >= 0 && nx < w && ny < h) {
        err[std::size_t(ny)][std::size_t(nx)][std::size_t(k)] += i == 3 ? last : parts[i];
      }
    }
  };
  const auto clamp = [](int c) { return std::min(255, std::max(0, c)); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (masked(p, o, std::uint32_t(x), std::uint32_t(y))) {
        continue;
      }
      const Rgb c = shown(p, o, std::uint32_t(x), std::uint32_t(y));
      const auto& e = err[std::size_t(y)][std::size_t(x)];
      unsigned value = 0;
      if (is_mono || gray_levels != 0) {
        const int l = luma(c) + (o.dither ? e[0] : 0);
        int level = 0;
        if (is_mono) {
          value = l >= t ? 1 : 0;
          level = value != 0 ? 255 : 0;
        } else {
          value = unsigned((gray_levels * clamp(l) + 127) / 255);
          level = int(value) * (255 / gray_levels);
        }
        if (o.dither) {
          diffuse(x, y, 0, l - level);
        }
        if (o.invert) {
          value = (is_mono ? 1u : unsigned(gray_levels)) - value;
        }
      } else if (bwr) {
        // Black plane bit (0 ink), red plane bit (0 ink).
        const bool red = dist(c, {255, 0, 0}) < dist(c, {0, 0, 0}) &&
                         dist(c, {255, 0, 0}) < dist(c, {255, 255, 255});
        const unsigned black_bit = red || luma(c) >= t ? 1 : 0;
        const unsigned red_bit = red ? 0 : 1;
        value = (black_bit | red_bit << 1) ^ (o.invert ? 3u : 0u);
      } else if (indexed(o.layout)) {
        if (o.dither) {
          const Rgb d{c.r + e[0], c.g + e[1], c.b + e[2]};
          value = nearest({clamp(d.r), clamp(d.g), clamp(d.b)});
          diffuse(x, y, 0, d.r - palette[value].r);
          diffuse(x, y, 1, d.g - palette[value].g);
          diffuse(x, y, 2, d.b - palette[value].b);
        } else {
          value = nearest(c);
        }
      } else if (o.layout == img::Layout::rgb332) {
        value = unsigned((c.r >> 5) << 5 | (c.g >> 5) << 2 | c.b >> 6) ^ (o.invert ? 0xFFu : 0);
      } else {
        value = unsigned((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3) ^ (o.invert ? 0xFFFFu : 0);
      }
      v[std::size_t(y)][std::size_t(x)] = value;
    }
  }
  if (indexed(o.layout)) {
    // Renumbered by first use, the unused entries after in their order.
    std::vector<int> order(palette.size(), -1);
    std::vector<unsigned> used;
    for (auto& row : v) {
      for (unsigned& value : row) {
        if (order[value] < 0) {
          order[value] = int(used.size());
          used.push_back(value);
        }
        value = unsigned(order[value]);
      }
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (order[i] < 0) {
        used.push_back(unsigned(i));
      }
    }
    for (const unsigned i : used) {
      m.palette.push_back(std::uint32_t(palette[i].r) << 16 | std::uint32_t(palette[i].g) << 8 |
                          std::uint32_t(palette[i].b));
    }
  }
  return v;
}

// Rows of n-bit values, the leftmost pixel in the highest bits, each row
// padded to a byte.
void pack_rows(Bytes& out, const std::vector<std::vector<unsigned>>& v, std::uint32_t w,
               std::uint32_t h, int bits, int shift) {
  for (std::uint32_t y = 0; y < h; ++y) {
    unsigned acc = 0;
    int n = 0;
    for (std::uint32_t x = 0; x < w; ++x) {
      acc = acc << unsigned(bits) | (v[y][x] >> unsigned(shift) & ((1u << unsigned(bits)) - 1));
      n += bits;
      if (n == 8) {
        out.push_back(std::uint8_t(acc));
        acc = 0;
        n = 0;
      }
    }
    if (n != 0) {
      out.push_back(std::uint8_t(acc << unsigned(8 - n)));
    }
  }
}

// The layout's bytes, packed as doc/images.md describes each one, then the
// alpha plane.
Model model_of(const img::Pixels& p, const img::Options& o) {
  Model m;
  const auto v = model_values(p, o, m);
  const std::uint32_t w = p.width;
  const std::uint32_t h = p.height;
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return x < w && y < h ? v[y][x] : 0u; };
  Bytes& out = m.bytes;
  switch (o.layout) {
    case img::Layout::mono_rows:
    case img::Layout::mono_xbm:
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t i = 0; i < (w + 7) / 8; ++i) {
          unsigned byte = 0;
          for (unsigned b = 0; b < 8; ++b) {
            if (at(8 * i + b, y) != 0) {
              byte |= o.layout == img::Layout::mono_rows ? 0x80u >> b : 1u << b;
            }
          }
          out.push_back(std::uint8_t(byte));
        }
      }
      break;
    case img::Layout::mono_pages:
      for (std::uint32_t page = 0; page < (h + 7) / 8; ++page) {
        for (std::uint32_t x = 0; x < w; ++x) {
          unsigned byte = 0;
          for (unsigned b = 0; b < 8; ++b) {
            byte |= at(x, 8 * page + b) << b;
          }
          out.push_back(std::uint8_t(byte));
        }
      }
      break;
    case img::Layout::gray4:
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; x += 2) {
          out.push_back(std::uint8_t(at(x, y) << 4 | at(x + 1, y)));
        }
      }
      break;
    case img::Layout::gray2:
      pack_rows(out, v, w, h, 2, 0);
      break;
    case img::Layout::indexed1:
    case img::Layout::indexed2:
    case img::Layout::indexed4:
    case img::Layout::indexed8:
      pack_rows(out, v, w, h, index_bits(o.layout), 0);
      break;
    case img::Layout::bwr:
      pack_rows(out, v, w, h, 1, 0);  // the black plane
      pack_rows(out, v, w, h, 1, 1);  // the red plane
      break;
    case img::Layout::rgb565:
    case img::Layout::rgb565be:
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
          const auto lo = std::uint8_t(v[y][x]);
          const auto hi = std::uint8_t(v[y][x] >> 8);
          out.push_back(o.layout == img::Layout::rgb565 ? lo : hi);
          out.push_back(o.layout == img::Layout::rgb565 ? hi : lo);
        }
      }
      break;
    case img::Layout::rgb332:
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
          out.push_back(std::uint8_t(v[y][x]));
        }
      }
      break;
  }
  if (o.alpha != 0) {
    std::vector<std::vector<unsigned>> a(h, std::vector<unsigned>(w, 0));
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const unsigned alpha = p.rgba[(std::size_t(y) * w + x) * 4 + 3];
        a[y][x] = o.alpha == 8 ? alpha : alpha >= 128 ? 1 : 0;
      }
    }
    pack_rows(out, a, w, h, o.alpha, 0);
  }
  return m;
}

Bytes model(const img::Pixels& p, const img::Options& o) { return model_of(p, o).bytes; }

// Pixels of every colour and opacity, from a fixed sequence.
img::Pixels noise(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  img::Pixels p{w, h, {}};
  std::uint32_t s = seed;
  for (std::size_t i = 0; i < std::size_t(w) * h * 4; ++i) {
    s = s * 1103515245u + 12345u;
    p.rgba.push_back(std::uint8_t(s >> 16));
  }
  // A third of the pixels opaque, as most are in a real picture.
  for (std::size_t i = 3; i < p.rgba.size(); i += 12) {
    p.rgba[i] = 255;
  }
  return p;
}

// Every option a layout takes, alone and together.
std::vector<img::Options> options_for(img::Layout layout) {
  std::vector<img::Options> all;
  const auto add = [&](int threshold, bool invert, bool dither) {
    img::Options o;
    o.layout = layout;
    o.threshold = threshold;
    o.invert = invert;
    o.dither = dither;
    all.push_back(o);
  };
  const bool flips = !img::is_indexed(layout) && layout != img::Layout::bwr;
  for (const bool invert : {false, true}) {
    if (invert && !flips) {
      continue;
    }
    add(128, invert, false);
    if (img::can_dither(layout)) {
      add(128, invert, true);
    }
    if (img::takes_threshold(layout)) {
      for (const int threshold : {0, 1, 77, 200, 255}) {
        add(threshold, invert, false);
        if (img::can_dither(layout)) {
          add(threshold, invert, true);
        }
      }
    }
  }
  // The threshold by Otsu's method, the background, the alpha planes, and
  // all of them at once.
  const std::size_t plain = all.size();
  for (std::size_t i = 0; i < plain; ++i) {
    for (const std::uint32_t background : {0xFFFFFFu, 0x3366CCu}) {
      img::Options o = all[i];
      o.background = background;
      all.push_back(o);
    }
    for (const int alpha : {1, 8}) {
      if (img::takes_alpha(layout, alpha)) {
        img::Options o = all[i];
        o.alpha = alpha;
        all.push_back(o);
        if (alpha == 1) {
          o.background = 0xFFFFFF;
          all.push_back(o);
        }
      }
    }
    if (img::takes_threshold(layout) && all[i].threshold == 128) {
      img::Options o = all[i];
      o.auto_threshold = true;
      all.push_back(o);
      o.background = 0xFFFFFF;
      o.alpha = img::takes_alpha(layout, 1) ? 1 : 0;
      all.push_back(o);
    }
  }
  return all;
}

// --- Tests ------------------------------------------------------------

// Noise, and noise of a few colours (fewer than an indexed palette
// holds, or a few more).
img::Pixels few_colours(std::uint32_t w, std::uint32_t h, std::uint32_t seed, unsigned colours) {
  img::Pixels p = noise(w, h, seed);
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    const unsigned k = (p.rgba[i] + 3u * p.rgba[i + 1]) % colours;
    p.rgba[i] = std::uint8_t(k * 47);
    p.rgba[i + 1] = std::uint8_t(255 - k * 29);
    p.rgba[i + 2] = std::uint8_t(k * k * 13);
  }
  return p;
}

TEST(ImageLayouts, EveryLayoutAndOptionMatchesTheModelAtOddSizes) {
  const std::array<std::array<std::uint32_t, 2>, 6> sizes{
      {{1, 1}, {7, 3}, {8, 8}, {13, 11}, {17, 9}, {2, 19}}};
  for (const auto& size : sizes) {
    const std::uint32_t seed = size[0] * 31 + size[1];
    for (const img::Pixels& pixels :
         {noise(size[0], size[1], seed), few_colours(size[0], size[1], seed, 3),
          few_colours(size[0], size[1], seed, 5), few_colours(size[0], size[1], seed, 17)}) {
      for (const img::Layout layout : img::kLayouts) {
        for (const img::Options& o : options_for(layout)) {
          const img::Converted got = img::convert_pixels(pixels, o);
          ASSERT_EQ(got.error, img::Error::none) << img::describe(o);
          EXPECT_EQ(got.bytes.size(), img::converted_size(o, size[0], size[1]));
          const Model want = model_of(pixels, o);
          EXPECT_EQ(got.bytes, want.bytes)
              << img::describe(o) << " at " << size[0] << " x " << size[1];
          EXPECT_EQ(got.palette, want.palette) << img::describe(o);
          EXPECT_EQ(got.threshold, want.threshold) << img::describe(o);
        }
      }
    }
  }
}

TEST(ImageLayouts, HandWorkedPixelsGiveTheDocumentedBytes) {
  // Pure red: Y = (299 * 255 + 500) / 1000 = 76, under the threshold; a
  // half-transparent pixel is drawn over black first.
  struct Case {
    std::array<std::uint8_t, 8> rgba;  // two pixels side by side
    img::Options options;
    Bytes want;
  };
  img::Options rows;
  img::Options dithered;
  dithered.dither = true;
  img::Options low;
  low.threshold = 76;
  img::Options gray;
  gray.layout = img::Layout::gray4;
  img::Options le;
  le.layout = img::Layout::rgb565;
  img::Options be = le;
  be.layout = img::Layout::rgb565be;
  img::Options small;
  small.layout = img::Layout::rgb332;
  img::Options pages;
  pages.layout = img::Layout::mono_pages;
  pages.invert = true;
  const Case cases[] = {
      {{255, 0, 0, 255, 255, 255, 255, 255}, rows, {0x40}},
      {{255, 0, 0, 255, 255, 255, 255, 255}, low, {0xC0}},
      // Y 100 twice: 0 and error 100, of which 700 / 16 = 43 reach the
      // right, so 143 there gives a 1.
      {{100, 100, 100, 255, 100, 100, 100, 255}, rows, {0x00}},
      {{100, 100, 100, 255, 100, 100, 100, 255}, dithered, {0x40}},
      // (15 * 100 + 127) / 255 = 6; white is 15.
      {{100, 100, 100, 255, 255, 255, 255, 255}, gray, {0x6F}},
      // (200, 100, 50) at opacity 128 is (100, 50, 25) over black.
      {{200, 100, 50, 128, 255, 128, 7, 255}, le, {0x83, 0x61, 0x00, 0xFC}},
      {{200, 100, 50, 128, 255, 128, 7, 255}, be, {0x61, 0x83, 0xFC, 0x00}},
      {{200, 100, 50, 128, 255, 128, 7, 255}, small, {0x64, 0xF0}},
      // Two columns of one row: bit 0 of each byte, the rest padding.
      {{0, 0, 0, 255, 255, 255, 255, 255}, pages, {0x01, 0x00}},
  };
  for (const Case& c : cases) {
    const img::Pixels p{2, 1, Bytes(c.rgba.begin(), c.rgba.end())};
    Bytes got;
    ASSERT_EQ(img::convert_pixels(p, c.options, got), img::Error::none);
    EXPECT_EQ(got, c.want) << img::describe(c.options);
  }
}

TEST(ImageLayouts, NamesRoundTripAndUnknownOnesAreRefused) {
  for (const img::Layout layout : img::kLayouts) {
    img::Layout named = img::Layout::rgb332;
    ASSERT_TRUE(img::layout_named(img::layout_name(layout), named));
    EXPECT_EQ(named, layout);
  }
  img::Layout untouched = img::Layout::gray4;
  EXPECT_FALSE(img::layout_named("mono", untouched));
  EXPECT_FALSE(img::layout_named("RGB565", untouched));
  EXPECT_EQ(untouched, img::Layout::gray4);
}

TEST(ImageLayouts, AHeaderNamesTheSizeTheLayoutAndTheOptionsThatChangeTheBytes) {
  img::Options o;
  o.layout = img::Layout::mono_pages;
  o.threshold = 90;
  o.invert = true;
  o.dither = true;
  EXPECT_EQ(img::header_lines("logo", 128, 64, o),
            (std::vector<std::string>{
                "/* A 128 x 64 picture in mono-pages, threshold 90, inverted, dithered. */",
                "#define logo_WIDTH 128u", "#define logo_HEIGHT 64u"}));
  img::Options colour;
  colour.layout = img::Layout::rgb565be;
  EXPECT_EQ(img::describe(colour), "rgb565be");
}

// What a firmware needs besides the bytes: bwr's plane size, where an
// alpha plane starts, an indexed picture's palette in both forms, the
// threshold Otsu's method chose, the background.
TEST(ImageLayouts, AHeaderDefinesThePlanesThePaletteAndTheThresholdChosen) {
  img::Converted c;
  c.width = 13;
  c.height = 3;
  c.threshold = 97;
  img::Options paper;
  paper.layout = img::Layout::bwr;
  paper.auto_threshold = true;
  EXPECT_EQ(img::header_lines("p", c, paper),
            (std::vector<std::string>{"/* A 13 x 3 picture in bwr, threshold 97 (Otsu). */",
                                      "#define p_WIDTH 13u", "#define p_HEIGHT 3u",
                                      "#define p_PLANE_SIZE 6u"}));
  img::Options mask;
  mask.layout = img::Layout::rgb565;
  mask.alpha = 1;
  mask.background = 0x3366CC;
  EXPECT_EQ(img::header_lines("m", c, mask),
            (std::vector<std::string>{"/* A 13 x 3 picture in rgb565, alpha mask, over #3366CC. */",
                                      "#define m_WIDTH 13u", "#define m_HEIGHT 3u",
                                      "#define m_ALPHA_OFFSET 78u"}));
  img::Options four;
  four.layout = img::Layout::indexed2;
  c.palette = {0xFFFFFF, 0xFF0000, 0x102030};
  const std::string rgb565 =
      "static const unsigned short i_palette_rgb565[3] = {0xFFFF, 0xF800, 0x1106};";
  const std::string rgb888 =
      "static const unsigned long i_palette_rgb888[3] = {0xFFFFFFul, 0xFF0000ul, 0x102030ul};";
  EXPECT_EQ(
      img::header_lines("i", c, four),
      (std::vector<std::string>{"/* A 13 x 3 picture in indexed2. */", "#define i_WIDTH 13u",
                                "#define i_HEIGHT 3u", "#define i_COLORS 3u", rgb565, rgb888}));
}

TEST(ImageLayouts, OptionsALayoutDoesNotTakeAreRefused) {
  const img::Pixels p = noise(3, 2, 5);
  img::Options bad[4];
  bad[0].threshold = 256;
  bad[1].threshold = -1;
  bad[2].layout = img::Layout::rgb565;
  bad[2].dither = true;
  bad[3].layout = img::Layout::gray4;
  bad[3].threshold = 100;
  for (const img::Options& o : bad) {
    Bytes got{1};
    EXPECT_EQ(img::convert_pixels(p, o, got), img::Error::bad_options) << img::describe(o);
    EXPECT_TRUE(got.empty());
  }
}

struct Fixture {
  const char* file;
  // The largest difference a channel may show: 0 but for JPEG.
  int tolerance;
};

// Every variant of every format; each holds the pixels of <set>.rgba, the
// set being the file name up to its first dot.
const Fixture kFixtures[] = {
    {"two.gray1.png", 0},
    {"four.gray2.png", 0},
    {"sixteen_gray.gray4.png", 0},
    {"gray.gray8.png", 0},
    {"gray.gray16.png", 0},
    {"colour.rgb8.png", 0},
    {"colour.rgb16.png", 0},
    {"two.palette1.png", 0},
    {"four.palette2.png", 0},
    {"sixteen.palette4.png", 0},
    {"colour.palette8.png", 0},
    {"sixteen_alpha.palette4_trns.png", 0},
    {"grayalpha.grayalpha8.png", 0},
    {"grayalpha.grayalpha16.png", 0},
    {"alpha.rgba8.png", 0},
    {"alpha.rgba16.png", 0},
    {"keyed.rgb8_trns.png", 0},
    {"two.gray1.adam7.png", 0},
    {"four.gray2.adam7.png", 0},
    {"sixteen_gray.gray4.adam7.png", 0},
    {"gray.gray8.adam7.png", 0},
    {"gray.gray16.adam7.png", 0},
    {"colour.rgb8.adam7.png", 0},
    {"colour.rgb16.adam7.png", 0},
    {"two.palette1.adam7.png", 0},
    {"four.palette2.adam7.png", 0},
    {"sixteen.palette4.adam7.png", 0},
    {"colour.palette8.adam7.png", 0},
    {"sixteen_alpha.palette4_trns.adam7.png", 0},
    {"grayalpha.grayalpha8.adam7.png", 0},
    {"grayalpha.grayalpha16.adam7.png", 0},
    {"alpha.rgba8.adam7.png", 0},
    {"alpha.rgba16.adam7.png", 0},
    {"keyed.rgb8_trns.adam7.png", 0},
    {"two.bmp1.bmp", 0},
    {"two.bmp1.top_down.bmp", 0},
    {"sixteen.bmp4.bmp", 0},
    {"sixteen.bmp4.top_down.bmp", 0},
    {"colour.bmp8.bmp", 0},
    {"colour.bmp8.top_down.bmp", 0},
    {"colour.bmp24.bmp", 0},
    {"colour.bmp24.top_down.bmp", 0},
    {"colour.bmp32.bmp", 0},
    {"colour.bmp32.top_down.bmp", 0},
    {"logo.rgba8.png", 0},
    {"logo.rgba8.adam7.png", 0},
    {"logo_white.rgb8.png", 0},
    {"logo_white.rgb8.adam7.png", 0},
    {"sign.rgb8.png", 0},
    {"sign.rgb8.adam7.png", 0},
    {"sparse.bmp4.bmp", 0},
    {"sparse.bmp4.top_down.bmp", 0},
    {"sparse.rle4.bmp", 0},
    {"sparse.rle8.bmp", 0},
    {"sparse.rle8.magick.bmp", 0},
    {"colour.rle8.magick.bmp", 0},
    {"colour.rle8.magick3.bmp", 0},
    {"fields565.bitfields16.bmp", 0},
    {"fields565_magick.bitfields16.bmp", 1},
    {"fields4444.alphabitfields16.bmp", 0},
    {"fields4444.bitfields16.magick.bmp", 0},
    {"alpha.bitfields32_v3.bmp", 0},
    {"alpha.bitfields32.magick.bmp", 0},
    {"colour.gif", 0},
    {"two.animated.gif", 0},
    {"smooth.baseline.jpg", 3},
    {"smooth.progressive.jpg", 3},
    {"smooth_gray.gray.jpg", 3},
};

TEST(ImageInput, EveryFormatAndVariantDecodesToTheSamePixels) {
  for (const Fixture& f : kFixtures) {
    const std::string name = f.file;
    const Bytes file = read_fixture(name);
    const Bytes want = read_fixture(name.substr(0, name.find('.')) + ".rgba");
    img::Pixels p;
    ASSERT_EQ(img::decode(file.data(), file.size(), p), img::Error::none) << name;
    EXPECT_EQ(p.width, 13u) << name;
    EXPECT_EQ(p.height, 11u) << name;
    ASSERT_EQ(p.rgba.size(), want.size()) << name;
    int worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      worst = std::max(worst, std::abs(int(p.rgba[i]) - int(want[i])));
    }
    EXPECT_LE(worst, f.tolerance) << name;
  }
}

TEST(ImageInput, TheWholeStageFromAFileMatchesTheModel) {
  const Bytes file = read_fixture("alpha.rgba16.adam7.png");
  const Bytes rgba = read_fixture("alpha.rgba");
  const img::Pixels want{13, 11, rgba};
  for (const img::Layout layout : img::kLayouts) {
    for (const img::Options& o : options_for(layout)) {
      const img::Converted c = img::convert(file.data(), file.size(), o);
      ASSERT_EQ(c.error, img::Error::none) << img::describe(o);
      EXPECT_EQ(c.width, 13u);
      EXPECT_EQ(c.height, 11u);
      EXPECT_EQ(c.bytes, model(want, o)) << img::describe(o);
    }
  }
}

TEST(ImageInput, EveryRefusedFileGivesItsErrorAndNoBytes) {
  const std::pair<const char*, img::Error> cases[] = {
      {"refused.text.png", img::Error::not_an_image},
      {"refused.cut.png", img::Error::damaged},
      {"refused.wide.png", img::Error::too_large},
      {"refused.many.png", img::Error::too_large},
      {"refused.tall.bmp", img::Error::too_large},
      {"refused.huge.gif", img::Error::too_large},
      {"refused.cut.bmp", img::Error::damaged},
      {"refused.jpeg.bmp", img::Error::not_supported},
  };
  for (const auto& [name, error] : cases) {
    const Bytes file = read_fixture(name);
    const img::Converted c = img::convert(file.data(), file.size(), img::Options{});
    EXPECT_EQ(c.error, error) << name;
    EXPECT_TRUE(c.bytes.empty()) << name;
    EXPECT_STRNE(img::message(c.error), "") << name;
  }
  // Nothing at all, and a signature with nothing after it.
  EXPECT_EQ(img::convert(nullptr, 0, img::Options{}).error, img::Error::not_an_image);
  const Bytes bare{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_EQ(img::convert(bare.data(), bare.size(), img::Options{}).error, img::Error::damaged);
}

// A BMP that ends before its pixels do is damaged, wherever it is cut: a
// 24-bit one, a top-down 8-bit one, and a run-length encoded one, whose end
// is its end-of-picture code.
TEST(ImageBmp, EveryCutOfABmpIsDamaged) {
  for (const char* name : {"colour.bmp24.bmp", "colour.bmp8.top_down.bmp", "sparse.rle4.bmp"}) {
    const Bytes file = read_fixture(name);
    for (std::size_t cut = 2; cut < file.size(); ++cut) {
      img::Pixels p;
      ASSERT_EQ(img::decode(file.data(), cut, p), img::Error::damaged) << name << " cut at " << cut;
      EXPECT_TRUE(p.rgba.empty());
    }
  }
}

// Every BMP variant the stage does not read is named, and "not supported";
// what cannot be a BMP of any kind is damaged.
TEST(ImageBmp, VariantsTheStageDoesNotReadAreNamedAndOthersAreDamaged) {
  const Bytes plain = read_fixture("colour.bmp24.bmp");
  const Bytes rle = read_fixture("sparse.rle8.bmp");
  struct Case {
    const Bytes* file;
    std::size_t at;  // where the value goes, little-endian
    std::size_t bytes;
    std::uint32_t value;
    img::Error error;
    const char* variant;
  };
  const Case cases[] = {
      {&plain, 30, 4, 4, img::Error::not_supported, "BMP that holds a JPEG picture"},
      {&plain, 30, 4, 5, img::Error::not_supported, "BMP that holds a PNG picture"},
      {&plain, 30, 4, 11, img::Error::not_supported, "BMP with compression method 11"},
      {&plain, 28, 2, 64, img::Error::not_supported, "64-bit BMP"},
      {&plain, 14, 4, 20, img::Error::not_supported, "BMP with an info header of 20 bytes"},
      {&plain, 30, 4, 3, img::Error::not_supported, "24-bit BMP with bit-field masks"},
      {&rle, 22, 4, std::uint32_t(-11), img::Error::not_supported,
       "top-down run-length encoded BMP"},
      {&plain, 26, 2, 2, img::Error::damaged, ""},      // two planes
      {&plain, 18, 4, 0, img::Error::damaged, ""},      // no width
      {&plain, 22, 4, 0, img::Error::damaged, ""},      // no height
      {&plain, 10, 4, 40, img::Error::damaged, ""},     // pixels inside the header
      {&plain, 14, 4, 4000, img::Error::damaged, ""},   // a header past the end
      {&rle, 28, 2, 4, img::Error::damaged, ""},        // RLE8 of 4 bits
      {&rle, 10, 4, 14 + 40, img::Error::damaged, ""},  // a palette of no colours
  };
  for (const Case& c : cases) {
    Bytes file = *c.file;
    for (std::size_t i = 0; i < c.bytes; ++i) {
      file[c.at + i] = std::uint8_t(c.value >> (8 * i));
    }
    img::Pixels p;
    const img::Error error = img::decode(file.data(), file.size(), p);
    EXPECT_EQ(error, c.error) << c.at << " = " << c.value;
    EXPECT_TRUE(p.rgba.empty());
    if (c.variant != nullptr) {
      EXPECT_EQ(img::unsupported_variant(file.data(), file.size()), c.variant);
    }
  }
  // OS/2 2.x's header, of 64 bytes: compression 3 and 4 mean Huffman 1D
  // and RLE24 there, named; without compression it is read.
  Bytes os2 = plain;
  os2[14] = 64;
  os2.insert(os2.begin() + 54, 24, 0);
  os2[10] = 54 + 24;
  for (const auto& [compression, variant] :
       {std::pair<std::uint8_t, const char*>{3, "OS/2 BMP with Huffman 1D compression"},
        {4, "OS/2 BMP with 24-bit run-length encoding"}}) {
    os2[30] = compression;
    img::Pixels p;
    EXPECT_EQ(img::decode(os2.data(), os2.size(), p), img::Error::not_supported);
    EXPECT_EQ(img::unsupported_variant(os2.data(), os2.size()), variant);
  }
  os2[30] = 0;
  img::Pixels p;
  ASSERT_EQ(img::decode(os2.data(), os2.size(), p), img::Error::none);
  EXPECT_EQ(p.rgba, read_fixture("colour.rgba"));
  EXPECT_STREQ(img::message(img::Error::not_supported), "not supported");
  EXPECT_EQ(img::unsupported_variant(plain.data(), plain.size()), "");
}

// Codes by hand: a run past the right edge is cut there, a move skips
// pixels (they keep palette entry 0) and may leave the picture, whose
// pixels past its top are dropped; absolute runs of 4 bits take their
// nibbles high first.
TEST(ImageBmp, RunLengthCodesDrawWhatTheyDescribe) {
  // 3 x 2, palette: 0 black, 1 red, 2 green, 3 blue.
  const auto file_of = [](int bits, const Bytes& data) {
    Bytes f = {'B',
               'M',
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               14 + 40 + 16,
               0,
               0,
               0,
               40,
               0,
               0,
               0,
               3,
               0,
               0,
               0,
               2,
               0,
               0,
               0,
               1,
               0,
               std::uint8_t(bits),
               0,
               std::uint8_t(bits == 8 ? 1 : 2)};
    f.resize(54, 0);
    f.insert(f.end(), {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0});
    f.insert(f.end(), data.begin(), data.end());
    return f;
  };
  const std::uint8_t k = 0;
  const std::uint8_t r = 1;
  const std::uint8_t g = 2;
  const std::uint8_t b = 3;
  const auto rgba = [](std::initializer_list<int> indices) {
    const std::uint8_t colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    Bytes out;
    for (const int i : indices) {
      out.insert(out.end(), {colours[i][0], colours[i][1], colours[i][2], 255});
    }
    return out;
  };
  struct Case {
    int bits;
    Bytes data;
    Bytes want;  // rows top to bottom
  };
  const Case cases[] = {
      // Bottom row: five greens, cut at three; top row: red, then the end.
      {8, {5, g, 0, 0, 1, r, 0, 1}, rgba({r, k, k, g, g, g})},
      // Bottom row: blue, a move of one right and one up, green; then a
      // move up past the top, where a run is dropped.
      {8, {1, b, 0, 2, 1, 1, 1, g, 0, 2, 0, 5, 3, r, 0, 1}, rgba({k, k, g, b, k, k})},
      // Absolute: three nibbles, padded to two bytes; a run of 4 bits
      // alternates its two nibbles.
      {4, {0, 3, 0x12, 0x30, 0, 0, 3, 0x21, 0, 1}, rgba({g, r, g, r, g, b})},
      // Absolute of 8 bits: three bytes and a pad byte.
      {8, {0, 3, b, g, r, 0, 0, 1}, rgba({k, k, k, b, g, r})},
  };
  for (const Case& c : cases) {
    const Bytes file = file_of(c.bits, c.data);
    img::Pixels p;
    ASSERT_EQ(img::decode(file.data(), file.size(), p), img::Error::none);
    EXPECT_EQ(p.rgba, c.want);
    // Without its end-of-picture code it is cut short.
    ASSERT_EQ(img::decode(file.data(), file.size() - 2, p), img::Error::damaged);
  }
}

// Every file cut short at any byte, its signature whole or not.
TEST(ImageInput, EveryCutOfAFileIsRefused) {
  for (const char* name : {"colour.gif", "two.animated.gif", "colour.rgb8.png",
                           "sixteen_alpha.palette4_trns.adam7.png", "smooth.baseline.jpg",
                           "smooth.progressive.jpg", "smooth_gray.gray.jpg"}) {
    const Bytes file = read_fixture(name);
    for (std::size_t n = 0; n < file.size(); ++n) {
      const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
      img::Pixels p;
      const img::Error want =
          img::has_signature(cut.data(), n) ? img::Error::damaged : img::Error::not_an_image;
      ASSERT_EQ(img::decode(cut.data(), n, p), want) << name << " cut to " << n << " bytes";
    }
  }
}

// A GIF whose first frame's data ends before the pixels its descriptor
// declares, though no block of it is cut: one row more declared, in the
// logical screen and in the frame.
TEST(ImageInput, AGifFrameWithFewerPixelsThanItDeclaresIsDamaged) {
  Bytes file = read_fixture("colour.gif");
  ASSERT_EQ(file[8], 11);
  std::size_t at = 13 + (std::size_t(3) << ((file[10] & 7) + 1));
  while (file[at] == 0x21) {
    at += 2;
    while (file[at] != 0) {
      at += 1 + file[at];
    }
    ++at;
  }
  ASSERT_EQ(file[at], 0x2C);
  ASSERT_EQ(file[at + 7], 11);
  img::Pixels p;
  ASSERT_EQ(img::decode(file.data(), file.size(), p), img::Error::none);
  file[8] = 12;
  file[at + 7] = 12;
  EXPECT_EQ(img::decode(file.data(), file.size(), p), img::Error::damaged);
  EXPECT_TRUE(p.rgba.empty());
}

// Image data that inflates to more or fewer bytes than the header's rows
// take (a filter byte and the samples of each row, of each Adam7 pass
// when interlaced) is damaged, however far past them it would go.
TEST(ImageInput, APngWhoseDataInflatesToOtherThanItsRowsIsDamaged) {
  const struct {
    std::uint32_t side;
    std::uint8_t interlace;
    std::uint64_t inflated;
    std::size_t parts;
    img::Error want;
  } cases[] = {
      // 1 x 1 gray: a filter byte and a sample.
      {1, 0, 2, 1, img::Error::none},
      {1, 0, 2, 3, img::Error::none},
      {1, 0, 1, 1, img::Error::damaged},
      {1, 0, 3, 1, img::Error::damaged},
      {1, 0, std::uint64_t(1) << 28, 1, img::Error::damaged},
      {1, 0, std::uint64_t(1) << 28, 7, img::Error::damaged},
      // 3 x 3 gray, interlaced: passes 1 and 4 of 1 x 1, 5 of 2 x 1, 6
      // of 1 x 2 and 7 of 3 x 1, 15 bytes; plain rows would take 12.
      {3, 1, 15, 1, img::Error::none},
      {3, 1, 12, 1, img::Error::damaged},
      {3, 1, 16, 1, img::Error::damaged},
      {3, 0, 12, 1, img::Error::none},
  };
  for (const auto& c : cases) {
    const Bytes file =
        hostile::png(c.side, c.side, 8, 0, c.interlace, hostile::zlib_zeros(c.inflated), c.parts);
    img::Pixels p;
    EXPECT_EQ(img::decode(file.data(), file.size(), p), c.want)
        << c.side << " x " << c.side << (c.interlace != 0 ? " interlaced" : "") << ", "
        << c.inflated << " bytes in " << c.parts << " chunks";
    if (c.want == img::Error::none) {
      Bytes black;
      for (std::uint32_t i = 0; i < c.side * c.side; ++i) {
        black.insert(black.end(), {0, 0, 0, 255});
      }
      EXPECT_EQ(p.rgba, black);
    }
  }
}

// stb decodes every scan of a JPEG over the whole picture. A sequential
// JPEG carries each component once, a progressive one each coefficient in
// at most 14 scans; the progressive fixture carries some in 3, so four
// copies of its scans still decode and five are damaged.
TEST(ImageInput, AJpegWithMoreScansThanItsCoefficientsTakeIsDamaged) {
  const hostile::JpegParts progressive =
      hostile::jpeg_parts(read_fixture("smooth.progressive.jpg"), 0);
  const hostile::JpegParts baseline = hostile::jpeg_parts(read_fixture("smooth.baseline.jpg"), 0);
  ASSERT_FALSE(progressive.body.empty());
  ASSERT_FALSE(baseline.body.empty());
  const struct {
    Bytes file;
    img::Error want;
    const char* what;
  } cases[] = {
      {hostile::jpeg_repeated(progressive, 1, 0), img::Error::none, "the fixture"},
      {hostile::jpeg_repeated(progressive, 4, 0), img::Error::none, "its scans four times"},
      {hostile::jpeg_repeated(progressive, 5, 0), img::Error::damaged, "its scans five times"},
      {hostile::jpeg_repeated(progressive, 1, 11), img::Error::none, "its last scan 12 times"},
      {hostile::jpeg_repeated(progressive, 1, 12), img::Error::damaged, "its last scan 13 times"},
      {hostile::jpeg_repeated(baseline, 1, 0), img::Error::none, "the baseline fixture"},
      {hostile::jpeg_repeated(baseline, 2, 0), img::Error::damaged, "its scan twice"},
      // A picture of 4096 x 4096 whose last scan comes 30,000 times more.
      {hostile::jpeg_repeated(hostile::jpeg_parts(read_fixture("smooth.progressive.jpg"), 4096), 1,
                              30000),
       img::Error::damaged, "4096 x 4096 with 30,000 scans more"},
  };
  for (const auto& c : cases) {
    img::Pixels p;
    EXPECT_EQ(img::decode(c.file.data(), c.file.size(), p), c.want) << c.what;
  }
}

// The size alone refuses a file over the limit: nothing past the
// signature is read (the buffer holds no more).
TEST(ImageInput, AFileLargerThanTheLimitIsRefusedUnread) {
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  img::Pixels p;
  EXPECT_EQ(img::decode(signature.data(), std::size_t(img::kMaxFileSize) + 1, p),
            img::Error::file_too_large);
  EXPECT_STRNE(img::message(img::Error::file_too_large), "");
  EXPECT_FALSE(img::has_signature(reinterpret_cast<const std::uint8_t*>("NOTANIMAGE"), 10));
  EXPECT_TRUE(img::has_signature(reinterpret_cast<const std::uint8_t*>("BM"), 2));
  EXPECT_FALSE(img::has_signature(reinterpret_cast<const std::uint8_t*>("GIF89"), 5));
}

TEST(ImagePreview, ThePreviewReadsBackAsTheConvertedPicture) {
  for (const char* name : {"colour.rgb8.png", "alpha.rgba8.png", "sixteen.palette4.png"}) {
    const Bytes file = read_fixture(name);
    for (const img::Layout layout : img::kLayouts) {
      for (const img::Options& o : options_for(layout)) {
        const img::Converted c = img::convert(file.data(), file.size(), o);
        ASSERT_EQ(c.error, img::Error::none);
        Bytes png;
        ASSERT_EQ(
            img::preview_png(c.bytes.data(), c.bytes.size(), c.width, c.height, o, c.palette, png),
            img::Error::none);
        // What the display shows, converted again plainly (with the same
        // alpha plane), is what it was sent; an
        // indexed picture's palette is the entries it uses, in order.
        img::Options plain;
        plain.layout = layout;
        plain.alpha = o.alpha;
        const img::Converted again = img::convert(png.data(), png.size(), plain);
        ASSERT_EQ(again.error, img::Error::none) << img::describe(o);
        EXPECT_EQ(again.bytes, c.bytes) << name << ": " << img::describe(o);
        ASSERT_LE(again.palette.size(), c.palette.size());
        EXPECT_TRUE(std::equal(again.palette.begin(), again.palette.end(), c.palette.begin()))
            << name << ": " << img::describe(o);
      }
    }
  }
}

TEST(ImagePreview, ValuesWidenToFullRangeAndWrongSizesAreRefused) {
  // One pixel of each layout at its largest value is white, at 0 black
  // (but for the indexed ones, which name colours, and bwr, below).
  for (const img::Layout layout : img::kLayouts) {
    if (img::is_indexed(layout) || layout == img::Layout::bwr) {
      continue;
    }
    for (const std::uint8_t fill : {std::uint8_t(0), std::uint8_t(0xFF)}) {
      const Bytes bytes(img::converted_size(layout, 1, 1), fill);
      img::Pixels p;
      ASSERT_EQ(img::draw(bytes.data(), bytes.size(), 1, 1, layout, p), img::Error::none);
      const std::uint8_t v = fill == 0 ? 0 : 255;
      EXPECT_EQ(p.rgba, (Bytes{v, v, v, 255})) << img::layout_name(layout);
    }
  }
  // gray4's 6 is 6 * 17; rgb565's red 1 of 31 is 8 | 0.
  img::Pixels p;
  const Bytes gray{0x60};
  ASSERT_EQ(img::draw(gray.data(), 1, 1, 1, img::Layout::gray4, p), img::Error::none);
  EXPECT_EQ(p.rgba[0], 102);
  const Bytes red{0x00, 0x08};
  ASSERT_EQ(img::draw(red.data(), 2, 1, 1, img::Layout::rgb565, p), img::Error::none);
  EXPECT_EQ(p.rgba[0], 8);
  // bwr, four pixels: both planes' ink is red, black ink black, red ink
  // red, no ink white.
  img::Options bwr;
  bwr.layout = img::Layout::bwr;
  const Bytes planes{0x50, 0x30};  // black 0101, red 0011
  ASSERT_EQ(img::draw(planes.data(), 2, 4, 1, bwr, {}, p), img::Error::none);
  EXPECT_EQ(p.rgba, (Bytes{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
  // indexed2: each index its palette colour, past the palette black; a
  // mask of rgb565 makes its pixels' opacity.
  img::Options four;
  four.layout = img::Layout::indexed2;
  const Bytes indices{0x1B};  // 0, 1, 2, 3
  ASSERT_EQ(img::draw(indices.data(), 1, 4, 1, four, {0x102030, 0xA0B0C0, 0xFFFFFF}, p),
            img::Error::none);
  EXPECT_EQ(p.rgba, (Bytes{16, 32, 48, 255, 160, 176, 192, 255, 255, 255, 255, 255, 0, 0, 0, 255}));
  img::Options with_mask;
  with_mask.layout = img::Layout::rgb565;
  with_mask.alpha = 1;
  const Bytes two_masked{0xFF, 0xFF, 0xFF, 0xFF, 0x80};
  ASSERT_EQ(img::draw(two_masked.data(), 5, 2, 1, with_mask, {}, p), img::Error::none);
  EXPECT_EQ(p.rgba, (Bytes{255, 255, 255, 255, 255, 255, 255, 0}));
  EXPECT_EQ(img::draw(two_masked.data(), 4, 2, 1, with_mask, {}, p), img::Error::wrong_size);

  Bytes png{1};
  EXPECT_EQ(img::preview_png(gray.data(), 1, 3, 1, img::Layout::gray4, png),
            img::Error::wrong_size);
  EXPECT_TRUE(png.empty());
  EXPECT_EQ(img::draw(gray.data(), 1, 1, 1, img::Layout::rgb565, p), img::Error::wrong_size);
  EXPECT_EQ(img::preview_png(nullptr, 0, 0, 0, img::Layout::rgb332, png), img::Error::wrong_size);
}

}  // namespace
