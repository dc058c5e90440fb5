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

// Reads a fixture whole. A file that can't be opened fails the EXPECT and gives empty bytes;
// ASSERT can't be used here, since it returns without a value and this function must return one.
// Callers therefore go on and fail on the empty content.
Bytes read_fixture(const std::string& name) {
  // Binary mode matters where text mode changes line ends: a PNG signature holds both \r\n and a
  // lone \n.
  std::ifstream file(std::string(MIVO_IMAGE_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// --- The model --------------------------------------------------------

struct Rgb {
  // Channels are 0 to 255, kept as int so that the weighted sums and shifts on them don't wrap.
  int r, g, b;
};

// Draws the pixel over black by scaling each channel with its opacity, rounded to nearest by the
// 127. Opacity 255 leaves a channel as it is and 0 makes it 0; 200 at 128 gives (25600 + 127) /
// 255 = 100.
Rgb over_black(const img::Pixels& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* c = &p.rgba[(std::size_t(y) * p.width + x) * 4];
  return {(c[0] * c[3] + 127) / 255, (c[1] * c[3] + 127) / 255, (c[2] * c[3] + 127) / 255};
}

// The weights add up to 1000, so a gray pixel keeps its value: 100 gives (100000 + 500) / 1000 =
// 100, and white stays 255.
int luma(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

// Every pixel's value, row by row, before packing.
std::vector<std::vector<unsigned>> model_values(const img::Pixels& p, const img::Options& o) {
  // Signed sizes, because the dither step computes x - 1, which is -1 in the first column and must
  // compare as less than 0.
  const int w = int(p.width);
  const int h = int(p.height);
  std::vector<std::vector<unsigned>> v(std::size_t(h), std::vector<unsigned>(std::size_t(w), 0));
  const bool mono = img::is_mono(o.layout);
  const bool gray = o.layout == img::Layout::gray4;
  // The error each pixel has received, over the whole picture.
  std::vector<std::vector<int>> err(std::size_t(h), std::vector<int>(std::size_t(w), 0));
  // The order, left to right and then down, is part of the result when dithering: error goes to
  // the right or to the row below, so a pixel has received its whole share by the time it is
  // visited.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = over_black(p, std::uint32_t(x), std::uint32_t(y));
      unsigned value = 0;
      if (mono || gray) {
        // With error added, this can fall below 0 or rise above 255. Mono compares it as it is;
        // gray4 clamps it first.
        const int l = luma(c) + (o.dither ? err[y][x] : 0);
        int shown = 0;
        if (mono) {
          // A brightness equal to the threshold gives 1, so without dithering a threshold of 0
          // turns each pixel on and 255 turns on pure white alone.
          value = l >= o.threshold ? 1 : 0;
          shown = value != 0 ? 255 : 0;
        } else {
          // The clamp serves the choice of level alone. The error below is taken from the
          // unclamped brightness, so what lies beyond black or white is still passed on.
          const int clamped = std::min(255, std::max(0, l));
          // Rounds to the nearest of 16 levels, which lie 17 apart since 15 * 17 = 255. For 100
          // this is 1627 / 255 = 6, shown as 102, which leaves an error of -2.
          value = unsigned((15 * clamped + 127) / 255);
          shown = int(value) * 17;
        }
        if (o.dither) {
          const int e = l - shown;
          // Sixteenths of the error for the right, lower left and lower pixels. Division truncates
          // toward zero: an error of 100 gives 43, 18 and 31, and -100 gives the same with their
          // signs turned.
          const int parts[4] = {e * 7 / 16, e * 3 / 16, e * 5 / 16, 0};
          // The lower right pixel takes the remainder instead of a truncated 1/16, so the four
          // shares add up to the error exactly: 100 - 43 - 18 - 31 = 8.
          const int last = e - parts[0] - parts[1] - parts[2];
          const int dx[4] = {1, -1, 0, 1};
          const int dy[4] = {0, 1, 1, 1};
          for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k];
            const int ny = y + dy[k];
            // Shares that fall outside the picture are dropped, not given to other neighbours. No
            // dy is negative, so ny needs no lower check.
            if (nx >= 0 && nx < w && ny < h) {
              err[ny][nx] += k == 3 ? last : parts[k];
            }
          }
        }
        // Inversion comes after the error is worked out, so an inverted picture has the same
        // dither pattern with its values swapped. Inverting earlier would spread different errors.
        if (o.invert) {
          value = (mono ? 1u : 15u) - value;
        }
      } else if (o.layout == img::Layout::rgb332) {
        // Keeps the top 3, 3 and 2 bits of red, green and blue: (100, 50, 25) gives 3, 1 and 0,
        // which is 0x64. The colour layouts use neither the threshold nor dithering here.
        value = unsigned((c.r >> 5) << 5 | (c.g >> 5) << 2 | c.b >> 6) ^ (o.invert ? 0xFFu : 0);
      } else {
        // Keeps the top 5, 6 and 5 bits: (100, 50, 25) gives 12, 12 and 3, which is 0x6183. The
        // byte order is left to the packing step.
        value = unsigned((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3) ^ (o.invert ? 0xFFFFu : 0);
      }
      v[y][x] = value;
    }
  }
  return v;
}

// The layout's bytes, packed as doc/images.md describes each one.
Bytes model(const img::Pixels& p, const img::Options& o) {
  const auto v = model_values(p, o);
  const std::uint32_t w = p.width;
  const std::uint32_t h = p.height;
  // Reads 0 beyond the right and bottom edges. Inversion has already been applied to the real
  // pixels, so padding bits stay 0 in an inverted picture too.
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return x < w && y < h ? v[y][x] : 0u; };
  Bytes out;
  switch (o.layout) {
    case img::Layout::mono_rows:
    case img::Layout::mono_xbm:
      for (std::uint32_t y = 0; y < h; ++y) {
        // A row is rounded up to whole bytes and the next row starts on a new one: 13 pixels take
        // 2 bytes, the last 3 bits being padding.
        for (std::uint32_t i = 0; i < (w + 7) / 8; ++i) {
          unsigned byte = 0;
          for (unsigned b = 0; b < 8; ++b) {
            if (at(8 * i + b, y) != 0) {
              // The two row layouts differ in bit order alone: the leftmost pixel is the top bit
              // in mono_rows and the lowest bit in mono_xbm.
              byte |= o.layout == img::Layout::mono_rows ? 0x80u >> b : 1u << b;
            }
          }
          out.push_back(std::uint8_t(byte));
        }
      }
      break;
    case img::Layout::mono_pages:
      // Each page is a band of 8 rows, one byte per column, with the band's top row in bit 0. A
      // height of 11 takes 2 pages, and the upper 5 bits of the second are padding.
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
          // The left pixel goes in the high half. At an odd width the last byte has no right
          // pixel, so its low half is 0.
          out.push_back(std::uint8_t(at(x, y) << 4 | at(x + 1, y)));
        }
      }
      break;
    case img::Layout::rgb565:
    case img::Layout::rgb565be:
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
          const auto lo = std::uint8_t(v[y][x]);
          const auto hi = std::uint8_t(v[y][x] >> 8);
          // rgb565 puts the low byte first and rgb565be the high byte: 0x6183 becomes 83 61 or 61
          // 83.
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
  return out;
}

// Pixels of every colour and opacity, from a fixed sequence.
img::Pixels noise(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  img::Pixels p{w, h, {}};
  std::uint32_t s = seed;
  for (std::size_t i = 0; i < std::size_t(w) * h * 4; ++i) {
    // Unsigned arithmetic wraps by definition, so a seed gives the same pixels on each platform
    // and a failure can be repeated.
    s = s * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after short periods.
    p.rgba.push_back(std::uint8_t(s >> 16));
  }
  // A third of the pixels opaque, as most are in a real picture.
  for (std::size_t i = 3; i < p.rgba.size(); i += 12) {
    // Opacity is the fourth byte of a pixel, so starting at 3 and stepping by 12 sets it in one
    // pixel out of three.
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
  for (const bool invert : {false, true}) {
    // A threshold of 128 goes to each layout, colour ones included. Other values are added for
    // mono layouts alone, since convert_pixels is expected to refuse them elsewhere, as gray4 with
    // 100 shows below.
    add(128, invert, false);
    if (img::can_dither(layout)) {
      add(128, invert, true);
    }
    if (img::is_mono(layout)) {
      // 0 and 255 are the ends of the accepted range; 256 and -1 are expected to be refused in a
      // later test.
      for (const int threshold : {0, 1, 77, 200, 255}) {
        add(threshold, invert, false);
        add(threshold, invert, true);
      }
    }
  }
  return all;
}

// --- Tests ------------------------------------------------------------

TEST(ImageLayouts, EveryLayoutAndOptionMatchesTheModelAtOddSizes) {
  // The widths lie below, at and above a multiple of 8, and both odd and even, so partial bytes,
  // half-filled gray4 bytes and partial pages all occur. A height of 19, for example, needs 3
  // pages.
  const std::array<std::array<std::uint32_t, 2>, 6> sizes{
      {{1, 1}, {7, 3}, {8, 8}, {13, 11}, {17, 9}, {2, 19}}};
  for (const auto& size : sizes) {
    const img::Pixels pixels = noise(size[0], size[1], size[0] * 31 + size[1]);
    for (const img::Layout layout : img::kLayouts) {
      for (const img::Options& o : options_for(layout)) {
        Bytes got;
        ASSERT_EQ(img::convert_pixels(pixels, o, got), img::Error::none) << img::describe(o);
        // Checks the size function by itself, apart from the bytes: a buffer allocated from it
        // must fit what the conversion gives.
        EXPECT_EQ(got.size(), img::converted_size(layout, size[0], size[1]));
        EXPECT_EQ(got, model(pixels, o))
            << img::describe(o) << " at " << size[0] << " x " << size[1];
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
  // This one and the dithered one keep the default layout and threshold, so their expected bytes
  // also hold those defaults in place: the left pixel in the top bit, and brightness 76 and 100
  // below the threshold.
  img::Options rows;
  img::Options dithered;
  dithered.dither = true;
  img::Options low;
  // Exactly the brightness of pure red, so both pixels become 1 and the byte is 0xC0. A strict
  // comparison would give 0x40.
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
  // Inverted, the black pixel becomes 1 and the white one 0. The seven rows below the picture must
  // stay 0, which makes the bytes 0x01 and 0x00, not 0xFF and 0xFE.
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
  // A failed lookup must leave its output argument as it was, and names are matched by case.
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
  // A layout with no options set is described by its name alone, without a threshold.
  EXPECT_EQ(img::describe(colour), "rgb565be");
}

TEST(ImageLayouts, OptionsALayoutDoesNotTakeAreRefused) {
  const img::Pixels p = noise(3, 2, 5);
  // Each entry breaks one rule and keeps the defaults otherwise, so a refusal can be put down to
  // that rule: a threshold just past either end, dithering in a colour layout, or a threshold
  // given to gray4.
  img::Options bad[4];
  bad[0].threshold = 256;
  bad[1].threshold = -1;
  bad[2].layout = img::Layout::rgb565;
  bad[2].dither = true;
  bad[3].layout = img::Layout::gray4;
  bad[3].threshold = 100;
  for (const img::Options& o : bad) {
    // Starts with a byte in it, so the check for emptiness shows that a refusal clears the output.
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
    // Cuts at the first dot, not the last: colour.rgb8.adam7.png is compared with colour.rgba, so
    // the variants of one set share their expected pixels.
    const Bytes want = read_fixture(name.substr(0, name.find('.')) + ".rgba");
    img::Pixels p;
    ASSERT_EQ(img::decode(file.data(), file.size(), p), img::Error::none) << name;
    EXPECT_EQ(p.width, 13u) << name;
    EXPECT_EQ(p.height, 11u) << name;
    // Must stop the test on a mismatch, because the loop below indexes the decoded pixels by the
    // size of the expected ones.
    ASSERT_EQ(p.rgba.size(), want.size()) << name;
    // Collects the largest difference, so a bad file reports one failure and not one for each
    // byte.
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
  // The model is given the stored pixels and not the decoder's output, so an error in decoding
  // shows up here as well as one in converting.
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
      {"refused.text.png", img::Error::not_an_image}, {"refused.cut.png", img::Error::damaged},
      {"refused.wide.png", img::Error::too_large},    {"refused.many.png", img::Error::too_large},
      {"refused.tall.bmp", img::Error::too_large},    {"refused.huge.gif", img::Error::too_large},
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
  // The whole signature makes this a PNG, so the expected error is damaged; without it the answer
  // would be not_an_image.
  const Bytes bare{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_EQ(img::convert(bare.data(), bare.size(), img::Options{}).error, img::Error::damaged);
}

// Every file cut short at any byte, its signature whole or not.
TEST(ImageInput, EveryCutOfAFileIsRefused) {
  for (const char* name : {"colour.gif", "two.animated.gif", "colour.rgb8.png",
                           "sixteen_alpha.palette4_trns.adam7.png", "smooth.baseline.jpg",
                           "smooth.progressive.jpg", "smooth_gray.gray.jpg"}) {
    const Bytes file = read_fixture(name);
    // Runs from no bytes at all to one byte short of the file, so even the loss of the last byte
    // has to be noticed.
    for (std::size_t n = 0; n < file.size(); ++n) {
      // Copies the cut into a buffer of exactly that length, so a read past the end leaves the
      // buffer instead of finding the rest of the real file.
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
  // Byte 8 is the low byte of the logical screen's height. Checking it first makes sure the edits
  // below land on the fields they are meant for.
  ASSERT_EQ(file[8], 11);
  // Skips the 6-byte signature, the 7-byte screen descriptor and the global colour table. The low
  // three bits of byte 10 give the table's size: 7 means 256 entries of 3 bytes, so the walk
  // starts at 13 + 768 = 781.
  std::size_t at = 13 + (std::size_t(3) << ((file[10] & 7) + 1));
  while (file[at] == 0x21) {
    // Steps over an extension's introducer and label, then its sub-blocks, each a length byte and
    // that many bytes, up to the one of length 0.
    at += 2;
    while (file[at] != 0) {
      at += 1 + file[at];
    }
    ++at;
  }
  ASSERT_EQ(file[at], 0x2C);
  // The low byte of the frame's height, after the separator and the two-byte left, top and width
  // fields.
  ASSERT_EQ(file[at + 7], 11);
  img::Pixels p;
  // The untouched file must decode first, so the failure below comes from the extra row. It also
  // fills p, which gives the final check for emptiness something to show.
  ASSERT_EQ(img::decode(file.data(), file.size(), p), img::Error::none);
  // Both heights grow together, so the frame still fits the screen and the shortage of pixels is
  // the one thing wrong.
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
    // The number of IDAT chunks the stream is split into. The 10-byte stream for 2 zeros in 3
    // parts is cut into 4, 4 and 2 bytes, the last cut falling inside its checksum, so the chunks
    // must be read as one stream.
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
    // Depth 8 and colour type 0 mean one gray byte per pixel. The stream for 2^28 zeros is itself
    // only about 1.7 million bytes long.
    const Bytes file =
        hostile::png(c.side, c.side, 8, 0, c.interlace, hostile::zlib_zeros(c.inflated), c.parts);
    img::Pixels p;
    EXPECT_EQ(img::decode(file.data(), file.size(), p), c.want)
        << c.side << " x " << c.side << (c.interlace != 0 ? " interlaced" : "") << ", "
        << c.inflated << " bytes in " << c.parts << " chunks";
    // Zero bytes are valid rows: each filter byte 0 means no filter and each sample 0 is black, so
    // an accepted picture must be opaque black throughout.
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
  // jpeg_parts gives empty parts when it can't split a file. Without these checks the repeated
  // files would be little more than an end marker, and the damaged cases would pass for the wrong
  // reason.
  ASSERT_FALSE(progressive.body.empty());
  ASSERT_FALSE(baseline.body.empty());
  // The counts sit on both sides of the limit of 14: 3 scans taken 4 times make 12 and 5 times
  // make 15, while 11 more last scans on top of 3 make 14 and 12 more make 15.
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
  // Claims a length one past the limit over a buffer of 8 bytes, so the length has to be tested
  // before anything is read by it.
  EXPECT_EQ(img::decode(signature.data(), std::size_t(img::kMaxFileSize) + 1, p),
            img::Error::file_too_large);
  EXPECT_STRNE(img::message(img::Error::file_too_large), "");
  EXPECT_FALSE(img::has_signature(reinterpret_cast<const std::uint8_t*>("NOTANIMAGE"), 10));
  EXPECT_TRUE(img::has_signature(reinterpret_cast<const std::uint8_t*>("BM"), 2));
  // Five bytes are one short of a GIF signature, so a partial match must not count, while the two
  // bytes of BM are a whole one.
  EXPECT_FALSE(img::has_signature(reinterpret_cast<const std::uint8_t*>("GIF89"), 5));
}

TEST(ImagePreview, ThePreviewReadsBackAsTheConvertedPicture) {
  const Bytes file = read_fixture("colour.rgb8.png");
  for (const img::Layout layout : img::kLayouts) {
    for (const img::Options& o : options_for(layout)) {
      const img::Converted c = img::convert(file.data(), file.size(), o);
      ASSERT_EQ(c.error, img::Error::none);
      Bytes png;
      ASSERT_EQ(img::preview_png(c.bytes.data(), c.bytes.size(), c.width, c.height, layout, png),
                img::Error::none);
      // What the display shows, converted again plainly, is what it was
      // sent.
      img::Options plain;
      // Inversion and dithering are already in the converted bytes, so the second pass leaves them
      // off; inverting again would undo the first. The round trip is exact because widened values
      // fall back to their own level: gray4's 6 is drawn as 102, and (15 * 102 + 127) / 255 is 6.
      plain.layout = layout;
      const img::Converted again = img::convert(png.data(), png.size(), plain);
      ASSERT_EQ(again.error, img::Error::none) << img::describe(o);
      EXPECT_EQ(again.bytes, c.bytes) << img::describe(o);
    }
  }
}

TEST(ImagePreview, ValuesWidenToFullRangeAndWrongSizesAreRefused) {
  // One pixel of each layout at its largest value is white, at 0 black.
  for (const img::Layout layout : img::kLayouts) {
    for (const std::uint8_t fill : {std::uint8_t(0), std::uint8_t(0xFF)}) {
      // A fill of 0xFF also sets the padding, such as 7 bits of a mono byte or the low half of a
      // gray4 byte; the one pixel must come out the same regardless.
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
  // Low byte first, this is 0x0800, a red of 1. Five bits widen to eight by repeating their top
  // bits at the bottom: 1 << 3 | 1 >> 2 = 8.
  const Bytes red{0x00, 0x08};
  ASSERT_EQ(img::draw(red.data(), 2, 1, 1, img::Layout::rgb565, p), img::Error::none);
  EXPECT_EQ(p.rgba[0], 8);

  Bytes png{1};
  // Three gray4 pixels in a row need 2 bytes and one is given. The byte put in png beforehand
  // shows that the refusal empties it.
  EXPECT_EQ(img::preview_png(gray.data(), 1, 3, 1, img::Layout::gray4, png),
            img::Error::wrong_size);
  EXPECT_TRUE(png.empty());
  EXPECT_EQ(img::draw(gray.data(), 1, 1, 1, img::Layout::rgb565, p), img::Error::wrong_size);
  // A picture with no sides is refused even though its byte count of 0 agrees with its area.
  EXPECT_EQ(img::preview_png(nullptr, 0, 0, 0, img::Layout::rgb332, png), img::Error::wrong_size);
}

}  // namespace
