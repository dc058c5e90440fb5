// SPDX-License-Identifier: MIT
// Pixels into a layout's bytes: drawn over black, reduced to the layout's
// values (with error diffusion when asked), inverted when asked, packed.
#include <algorithm>
#include <string>
#include <vector>

#include "image.h"
#include "layout.h"

namespace mivo::image {

namespace {

// Turns decoded pixels into packed layout bytes and words the options for a C header. convert()
// runs decode() and passes the pixels to convert_pixels(), which takes each one through
// over_black(), then through colour_value() or through luminance() and quantize(), and stores it
// with put_value(). With dithering, two rows of error carry over between pixels, so the walk must
// go left to right and top to bottom.
struct Rgb {
  int r;
  int g;
  int b;
};

// A pixel drawn over black.
Rgb over_black(const std::uint8_t* rgba) {
  const int a = rgba[3];
  // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100.
  return {(rgba[0] * a + 127) / 255, (rgba[1] * a + 127) / 255, (rgba[2] * a + 127) / 255};
}

// The weights sum to 1000, so a grey keeps its value and white stays 255.
int luminance(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

unsigned colour_value(Layout layout, Rgb c) {
  if (layout == Layout::rgb332) {
    return unsigned((c.r >> 5) << 5 | (c.g >> 5) << 2 | c.b >> 6);
  }
  // Both 16-bit layouts get the same value here: (255, 128, 0) gives 0xFC00.
  return unsigned((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

int gray4_of(int y) { return (15 * y + 127) / 255; }

// A one-bit or gray4 value of luminance v, and the luminance it shows.
struct Level {
  unsigned value;
  int shown;
};

Level quantize(const Options& options, int v) {
  if (is_mono(options.layout)) {
    const bool on = v >= options.threshold;
    return {on ? 1u : 0u, on ? 255 : 0};
  }
  // Diffused error can push v outside 0 to 255; unclamped, 300 would give 18, too big for four
  // bits.
  const int q = gray4_of(v < 0 ? 0 : v > 255 ? 255 : v);
  return {unsigned(q), 17 * q};
}

bool options_fit(const Options& options) {
  if (options.threshold < 0 || options.threshold > 255) {
    return false;
  }
  // A threshold that would have no effect is refused, but an explicit 128 equals the default and
  // passes.
  if (!is_mono(options.layout) && options.threshold != Options{}.threshold) {
    return false;
  }
  return !options.dither || can_dither(options.layout);
}

}  // namespace

const char* message(Error error) {
  switch (error) {
    case Error::none:
      return "";
    case Error::not_an_image:
      return "not a PNG, BMP, GIF or JPEG file";
    case Error::damaged:
      return "the picture is damaged or cut short";
    case Error::too_large:
      return "the picture is larger than 16384 pixels a side or 16777216 pixels in all";
    case Error::bad_options:
      return "the options do not fit the layout";
    case Error::wrong_size:
      return "the bytes do not fit the layout's size for the picture";
    case Error::file_too_large:
      return "the file is larger than 268435456 bytes, the most a picture file may take";
  }
  return "";
}

Error convert_pixels(const Pixels& pixels, const Options& options,
                     std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!options_fit(options)) {
    return Error::bad_options;
  }
  const Layout layout = options.layout;
  const std::uint32_t w = pixels.width;
  const std::uint32_t h = pixels.height;
  // Inversion touches pixel values only, so padding stays 0: a mono_pages picture 10 rows tall
  // keeps rows 10 to 15 clear.
  bytes.assign(converted_size(layout, w, h), 0);
  const unsigned all_bits = (1u << value_bits(layout)) - 1;
  const unsigned flip = options.invert ? all_bits : 0;
  const bool levels = can_dither(layout);
  // Floyd-Steinberg: the error that reaches each pixel of this row and the
  // next, with a column either side that takes the shares falling off the
  // edges, which are dropped.
  std::vector<int> here(options.dither ? w + 2 : 0, 0);
  std::vector<int> below(here.size(), 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgb c = over_black(&pixels.rgba[(std::size_t(y) * w + x) * 4]);
      unsigned value = 0;
      if (!levels) {
        value = colour_value(layout, c);
      } else if (!options.dither) {
        value = quantize(options, luminance(c)).value;
      } else {
        // Column x sits in slot x + 1, so x = 0 can still write to below[x].
        const int v = luminance(c) + here[x + 1];
        const Level level = quantize(options, v);
        value = level.value;
        // Each share truncated toward zero, the rest below to the right,
        // so the whole error travels on.
        const int error = v - level.shown;
        // A luminance of 100 shown as 0 leaves error 100, split into 43, 18, 31 and the remaining
        // 8.
        const int right = error * 7 / 16;
        const int below_left = error * 3 / 16;
        const int straight_below = error * 5 / 16;
        here[x + 2] += right;
        below[x] += below_left;
        below[x + 1] += straight_below;
        below[x + 2] += error - right - below_left - straight_below;
      }
      // The flip comes after the error is taken, so inverting leaves the dither pattern unchanged.
      put_value(bytes.data(), layout, w, x, y, value ^ flip);
    }
    // The old row must be zeroed after the swap because shares are added to it; without dithering
    // both rows are empty.
    here.swap(below);
    std::fill(below.begin(), below.end(), 0);
  }
  return Error::none;
}

Converted convert(const std::uint8_t* file, std::size_t size, const Options& options) {
  Converted out;
  if (!options_fit(options)) {
    out.error = Error::bad_options;
    return out;
  }
  Pixels pixels;
  out.error = decode(file, size, pixels);
  if (out.error == Error::none) {
    out.error = convert_pixels(pixels, options, out.bytes);
  }
  // The size is set last, so it stays 0 x 0 on an error.
  if (out.error == Error::none) {
    out.width = pixels.width;
    out.height = pixels.height;
  }
  return out;
}

std::string describe(const Options& options) {
  std::string text = layout_name(options.layout);
  // options_fit() holds other layouts to the default threshold, so leaving it out loses nothing.
  if (is_mono(options.layout)) {
    text += ", threshold " + std::to_string(options.threshold);
  }
  text += options.invert ? ", inverted" : "";
  text += options.dither ? ", dithered" : "";
  return text;
}

std::vector<std::string> header_lines(const std::string& array, std::uint32_t width,
                                      std::uint32_t height, const Options& options) {
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  // An array named logo at 128 x 64 gives "#define logo_WIDTH 128u".
  return {"/* A " + w + " x " + h + " picture in " + describe(options) + ". */",
          "#define " + array + "_WIDTH " + w + "u", "#define " + array + "_HEIGHT " + h + "u"};
}

}  // namespace mivo::image
