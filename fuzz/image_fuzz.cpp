// SPDX-License-Identifier: MIT
// The picture stage on arbitrary bytes, as it meets any file a user names:
// every access stays in bounds, a refused file gives no pixels, a picture
// within the limits converts in every layout into exactly its size, and
// what each layout's bytes draw converts back into the same bytes, through
// the preview PNG as well. The frames of an animation too: a refused file
// gives none, and a GIF's first is the picture itself, every frame of its
// size, within the limits in all. The options come from the input, so
// that every one is met.
#include <cstdint>
#include <vector>

#include "frames.h"
#include "fuzz_harness.h"
#include "image.h"

namespace img = mivo::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  img::Pixels pixels;
  const img::Error error = img::decode(data, size, pixels);
  img::Options first;
  first.layout = img::kLayouts[size % (sizeof img::kLayouts / sizeof img::kLayouts[0])];
  const img::Converted converted = img::convert(data, size, first);
  FUZZ_CHECK(converted.error == error);
  const img::Frames frames = img::decode_frames(data, size);
  FUZZ_CHECK(frames.frames.size() == frames.delays.size());
  if (frames.error != img::Error::none) {
    FUZZ_CHECK(frames.frames.empty());
  } else {
    FUZZ_CHECK(error == img::Error::none && !frames.frames.empty());
    FUZZ_CHECK(frames.frames[0].rgba == pixels.rgba);
    const std::size_t images = img::gif_image_count(data, size);
    FUZZ_CHECK(images == 0 ? frames.frames.size() == 1 : frames.frames.size() <= images);
    FUZZ_CHECK(std::uint64_t(frames.frames.size()) * pixels.width * pixels.height <=
               img::kMaxPixels);
    for (const img::Pixels& frame : frames.frames) {
      FUZZ_CHECK(frame.width == pixels.width && frame.height == pixels.height &&
                 frame.rgba.size() == pixels.rgba.size());
    }
    std::vector<std::uint8_t> strip;
    for (std::size_t k = 0; k < frames.frames.size() && k < 4; ++k) {
      std::vector<std::uint8_t> bytes;
      FUZZ_CHECK(img::convert_pixels(frames.frames[k], first, bytes) == img::Error::none);
      strip.insert(strip.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::uint8_t> png;
    const std::size_t shown = frames.frames.size() < 4 ? frames.frames.size() : 4;
    FUZZ_CHECK(img::preview_frames_png(strip.data(), strip.size(), pixels.width, pixels.height,
                                       shown, first.layout, png) == img::Error::none);
  }
  if (error != img::Error::none) {
    FUZZ_CHECK(pixels.width == 0 && pixels.height == 0 && pixels.rgba.empty());
    FUZZ_CHECK(converted.bytes.empty());
    return 0;
  }
  const std::uint32_t w = pixels.width;
  const std::uint32_t h = pixels.height;
  FUZZ_CHECK(w > 0 && h > 0 && w <= img::kMaxSide && h <= img::kMaxSide);
  FUZZ_CHECK(std::uint64_t(w) * h <= img::kMaxPixels);
  FUZZ_CHECK(pixels.rgba.size() == std::size_t(w) * h * 4);

  const std::uint8_t pick = data[size - 1];
  for (const img::Layout layout : img::kLayouts) {
    img::Options options;
    options.layout = layout;
    options.invert = (pick & 1) != 0 && !img::is_indexed(layout) && layout != img::Layout::bwr;
    options.dither = img::can_dither(layout) && (pick & 2) != 0;
    options.threshold = img::takes_threshold(layout) ? data[size / 2] : options.threshold;
    options.auto_threshold = img::takes_threshold(layout) && (pick & 4) != 0;
    options.alpha = (pick & 8) == 0                                   ? 0
                    : img::takes_alpha(layout, 8) && (pick & 16) != 0 ? 8
                    : img::takes_alpha(layout, 1)                     ? 1
                                                                      : 0;
    options.background = (pick & 32) != 0 && options.alpha != 8 ? 0xFFFFFF : 0;
    const img::Converted c = img::convert_pixels(pixels, options);
    FUZZ_CHECK(c.error == img::Error::none);
    const std::vector<std::uint8_t>& bytes = c.bytes;
    FUZZ_CHECK(bytes.size() == img::converted_size(options, w, h));
    FUZZ_CHECK(c.palette.size() <= img::palette_size(layout));
    if (layout == first.layout) {
      std::vector<std::uint8_t> plain;
      FUZZ_CHECK(img::convert_pixels(pixels, first, plain) == img::Error::none);
      FUZZ_CHECK(plain == converted.bytes && converted.width == w && converted.height == h);
    }
    img::Pixels shown;
    FUZZ_CHECK(img::draw(bytes.data(), bytes.size(), w, h, options, c.palette, shown) ==
               img::Error::none);
    img::Options plain_options;
    plain_options.layout = layout;
    plain_options.alpha = options.alpha;
    std::vector<std::uint8_t> again;
    FUZZ_CHECK(img::convert_pixels(shown, plain_options, again) == img::Error::none);
    FUZZ_CHECK(again == bytes);
    // The PNG of one layout, read back: the same pixels as draw() gave.
    if (layout == first.layout) {
      std::vector<std::uint8_t> png;
      FUZZ_CHECK(img::preview_png(bytes.data(), bytes.size(), w, h, options, c.palette, png) ==
                 img::Error::none);
      img::Pixels read;
      FUZZ_CHECK(img::decode(png.data(), png.size(), read) == img::Error::none);
      FUZZ_CHECK(read.width == w && read.height == h && read.rgba == shown.rgba);
    }
  }
  return 0;
}
