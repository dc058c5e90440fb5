// SPDX-License-Identifier: MIT
// A layout's bytes drawn back into pixels, and those written as a PNG.
#include <vector>

#include "image.h"
#include "layout.h"

// Declarations only: stb.c compiles the writer.
#include <stb/stb_image_write.h>

namespace mivo::image {

namespace {

// An n-bit field widened to 8 bits by repeating its bits, so that 0 stays 0
// and the largest value becomes 255.
std::uint8_t widen(unsigned field, unsigned bits) {
  // Copies of the field are laid down from the top bit, and the last one may be cut by a right
  // shift. For 5 bits the shifts are 3 and -2, so 22 becomes 176 | 5 = 181; for 1 bit they run
  // from 7 to 0, so 1 becomes 255.
  unsigned out = 0;
  for (int shift = 8 - int(bits); shift > -int(bits); shift -= int(bits)) {
    out |= shift >= 0 ? field << unsigned(shift) : field >> unsigned(-shift);
  }
  return std::uint8_t(out);
}

struct Shown {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};

Shown shown(Layout layout, const std::vector<std::uint32_t>& palette, unsigned value) {
  if (is_indexed(layout)) {
    // An index past the end of the palette is drawn black instead of read out of bounds. Colours
    // are 0xRRGGBB, and the top byte is ignored.
    const std::uint32_t c = value < palette.size() ? palette[value] : 0;
    return {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
  }
  switch (layout) {
    case Layout::bwr:
      // Red ink wins over black; no ink is white.
      return (value & 2) == 0   ? Shown{255, 0, 0}
             : (value & 1) == 0 ? Shown{0, 0, 0}
                                : Shown{255, 255, 255};
    case Layout::rgb565:
    case Layout::rgb565be:
      // get_value() has already undone the byte order, so both 16-bit layouts split alike: 0xF81F
      // has red 31, green 0 and blue 31, and gives 255, 0, 255.
      return {widen(value >> 11, 5), widen((value >> 5) & 63, 6), widen(value & 31, 5)};
    case Layout::rgb332:
      return {widen(value >> 5, 3), widen((value >> 2) & 7, 3), widen(value & 3, 2)};
    default: {
      // The mono layouts come here too, with 1 bit: 0 is black and 1 is white. A gray4 value of 10
      // becomes 170.
      const std::uint8_t gray = widen(value, value_bits(layout));
      return {gray, gray, gray};
    }
  }
}

// The PNG writer calls this with the `context` it was given, here the output vector. Adding at the
// end keeps the bytes right however many pieces they come in.
void append(void* context, void* data, int size) {
  auto* const png = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* const bytes = static_cast<const std::uint8_t*>(data);
  png->insert(png->end(), bytes, bytes + size);
}

}  // namespace

Error draw(const std::uint8_t* bytes, std::size_t size, std::uint32_t width, std::uint32_t height,
           const Options& options, const std::vector<std::uint32_t>& palette, Pixels& pixels) {
  // Cleared before the checks, so a refused picture leaves no old pixels behind. `bytes` must
  // therefore not point into `pixels`.
  pixels = Pixels{};
  const Layout layout = options.layout;
  // get_value() checks no bounds, so the exact size match here is what keeps the loops below
  // inside `bytes`. A side of 0 passes when `size` is 0 and gives an empty picture.
  if (width > kMaxSide || height > kMaxSide || std::uint64_t(width) * height > kMaxPixels ||
      !takes_alpha(layout, options.alpha) || size != converted_size(options, width, height)) {
    return Error::wrong_size;
  }
  pixels.width = width;
  pixels.height = height;
  pixels.rgba.resize(std::size_t(width) * height * 4);
  // With an alpha of 0 this points just past the data and is not read.
  const std::uint8_t* plane = bytes + converted_size(layout, width, height);
  std::uint8_t* at = pixels.rgba.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows go top to bottom and pixels left to right, so `at` moves on by 4 bytes a pixel and
      // ends exactly at the end of `rgba`.
      const Shown c = shown(layout, palette, get_value(bytes, layout, width, height, x, y));
      *at++ = c.r;
      *at++ = c.g;
      *at++ = c.b;
      *at++ = options.alpha == 8 ? plane[std::size_t(y) * width + x]
              : options.alpha == 1
                  ? std::uint8_t(get_value(plane, Layout::mono_rows, width, height, x, y) * 255)
                  : 255;
    }
  }
  return Error::none;
}

// The palette passed on is empty, so the indexed layouts come out all black here; use the overload
// with a palette to see their colours.
Error draw(const std::uint8_t* bytes, std::size_t size, std::uint32_t width, std::uint32_t height,
           Layout layout, Pixels& pixels) {
  Options options;
  options.layout = layout;
  return draw(bytes, size, width, height, options, {}, pixels);
}

Error preview_png(const std::uint8_t* bytes, std::size_t size, std::uint32_t width,
                  std::uint32_t height, const Options& options,
                  const std::vector<std::uint32_t>& palette, std::vector<std::uint8_t>& png) {
  // Emptied first, so that `png` holds data only when Error::none is returned.
  png.clear();
  Pixels pixels;
  const Error error = draw(bytes, size, width, height, options, palette, pixels);
  if (error != Error::none) {
    return error;
  }
  // A picture without pixels has no PNG; draw() has shown it is empty.
  if (width == 0 || height == 0) {
    return Error::wrong_size;
  }
  // RGB, unless an alpha plane says how opaque each pixel is.
  const int channels = options.alpha != 0 ? 4 : 3;
  std::vector<std::uint8_t> data;
  // Four stored bytes a pixel become `channels` bytes: 2 pixels go from 8 bytes to 6 without
  // alpha.
  data.reserve(pixels.rgba.size() / 4 * std::size_t(channels));
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
    data.insert(data.end(), &pixels.rgba[i], &pixels.rgba[i + std::size_t(channels)]);
  }
  // Rows are packed without padding, so the stride is width * channels. The writer returns 0 on
  // failure, and whatever append() had collected by then is dropped.
  if (stbi_write_png_to_func(append, &png, int(width), int(height), channels, data.data(),
                             int(width) * channels) == 0) {
    png.clear();
    return Error::wrong_size;
  }
  return Error::none;
}

Error preview_png(const std::uint8_t* bytes, std::size_t size, std::uint32_t width,
                  std::uint32_t height, Layout layout, std::vector<std::uint8_t>& png) {
  Options options;
  options.layout = layout;
  return preview_png(bytes, size, width, height, options, {}, png);
}

}  // namespace mivo::image
