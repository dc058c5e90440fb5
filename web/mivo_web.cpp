// SPDX-License-Identifier: MIT
// The calls that the page and the npm package make into WebAssembly: the
// codec over a whole buffer, the tool's own listing and header writers and
// the picture stage, so that the browser writes the very bytes the tool
// writes. Each call
// leaves its output in one result buffer, which the caller copies out
// before its next call; JavaScript is single-threaded, so one is enough.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "header.h"
#include "image.h"
#include "listing.h"

namespace {

std::string result;
// The size of the last picture converted or drawn, and the threshold and
// the palette of the last one converted.
std::uint32_t picture_width = 0;
std::uint32_t picture_height = 0;
int picture_threshold = 128;
std::vector<std::uint32_t> picture_palette;

namespace image = mivo::image;

std::uint8_t* result_bytes() { return reinterpret_cast<std::uint8_t*>(result.data()); }

void take(const std::vector<std::uint8_t>& bytes) { result.assign(bytes.begin(), bytes.end()); }

// The layout with the index `layout` in image::kLayouts, which the caller
// has from mivo_web_layout_name.
image::Layout layout_at(std::uint32_t layout) { return image::kLayouts[layout]; }

// The options of --image: `threshold` from 0 to 255, or -1 for
// --threshold=auto; `flags` 1 for --invert, 2 for --dither, 4 for --alpha,
// 8 for --alpha=8; `background` 0xRRGGBB.
image::Options picture_options(std::uint32_t layout, int threshold, int flags,
                               std::uint32_t background) {
  image::Options options;
  options.layout = layout_at(layout);
  options.auto_threshold = threshold < 0;
  options.threshold = threshold < 0 ? image::Options{}.threshold : threshold;
  options.invert = (flags & 1) != 0;
  options.dither = (flags & 2) != 0;
  options.alpha = (flags & 8) != 0 ? 8 : (flags & 4) != 0 ? 1 : 0;
  options.background = background;
  return options;
}

std::vector<std::uint32_t> palette_at(const std::uint32_t* colours, std::uint32_t count) {
  return std::vector<std::uint32_t>(colours, colours + count);
}

}  // namespace

extern "C" {

// Room for n bytes of input, freed with mivo_web_free; null when memory is
// exhausted.
void* mivo_web_alloc(std::uint32_t n) { return std::malloc(n == 0 ? 1 : n); }

void mivo_web_free(void* p) { std::free(p); }

const char* mivo_web_result() { return result.data(); }

std::uint32_t mivo_web_result_size() { return static_cast<std::uint32_t>(result.size()); }

// The stream of in[0..n) into the result, the parse of encode_step_best
// when `best` is non-zero; 0 when the input is too long for one stream or
// memory is exhausted.
int mivo_web_encode(const std::uint8_t* in, std::uint32_t n, int best) {
  if (n > MIVO_ENCODE_MAX_INPUT) {
    return 0;
  }
  result.assign(MIVO_ENCODE_BOUND(n), '\0');
  auto* const out = result_bytes();
  const std::uint32_t cap = static_cast<std::uint32_t>(result.size());
  const std::uint32_t size =
      best != 0 ? mivo_encode_best(in, n, out, cap) : mivo_encode(in, n, out, cap);
  result.resize(size);
  return 1;
}

// What stream[0..n) decodes to into the result, in one pass when it is at
// most `expected` bytes (a second one finds the length otherwise); 0 when
// the stream is too long to decode in one piece.
int mivo_web_decode(const std::uint8_t* stream, std::uint32_t n, std::uint32_t expected) {
  result.resize(expected);
  std::uint32_t size = mivo_decode(stream, n, result_bytes(), expected);
  if (size == MIVO_DECODE_TOO_LONG) {
    return 0;
  }
  if (size > expected) {
    result.resize(size);
    size = mivo_decode(stream, n, result_bytes(), size);
  }
  result.resize(size);
  return 1;
}

// NAME.txt of stream[0..n) into the result.
void mivo_web_listing(const std::uint8_t* stream, std::uint32_t n) {
  result = listing_text(stream, n);
}

// NAME.h of stream[0..n), which decodes to `decoded_size` bytes, with the
// array `array` (a null-terminated name that mivo_web_refuse_name accepts),
// into the result.
void mivo_web_header(const std::uint8_t* stream, std::uint32_t n, std::uint32_t decoded_size,
                     const char* array) {
  HeaderOptions options;
  options.array = array;
  options.decoded_size = decoded_size;
  result = header_text(options, stream, n);
}

// The same for the stream of a width x height picture converted with the
// options of mivo_web_convert, whose header also gives its size, layout
// and what else a firmware needs: `used` the threshold it took, `colours`
// its palette of `count` entries (mivo_web_picture_palette).
void mivo_web_picture_header(const std::uint8_t* stream, std::uint32_t n,
                             std::uint32_t decoded_size, const char* array, std::uint32_t width,
                             std::uint32_t height, std::uint32_t layout, int threshold, int flags,
                             std::uint32_t background, int used, const std::uint32_t* colours,
                             std::uint32_t count) {
  HeaderOptions options;
  options.array = array;
  options.decoded_size = decoded_size;
  image::Converted converted;
  converted.width = width;
  converted.height = height;
  converted.threshold = used;
  converted.palette = palette_at(colours, count);
  options.extra_lines =
      image::header_lines(array, converted, picture_options(layout, threshold, flags, background));
  result = header_text(options, stream, n);
}

// The array's name the tool gives the file `name` into the result.
void mivo_web_array_name(const char* name) { result = array_name_for(name); }

// Into the result, the tool's line that refuses `name` for --name, or
// nothing when it may name the array.
void mivo_web_refuse_name(const char* name) {
  const std::string refusal = refusal_of(name);
  result =
      refusal.empty() ? "" : "mivo: '" + std::string(name) + "' cannot name the array: " + refusal;
}

// Into the result, the name of the layout with the index `layout`; 0 past
// the last one.
int mivo_web_layout_name(std::uint32_t layout) {
  if (layout >= sizeof image::kLayouts / sizeof image::kLayouts[0]) {
    return 0;
  }
  result = image::layout_name(layout_at(layout));
  return 1;
}

// What the layout with the index `layout` takes: 1 for --threshold, 2
// for --dither, 4 for --invert, 8 for --alpha, 16 for --alpha=8, 32 for a
// palette.
int mivo_web_layout_takes(std::uint32_t layout) {
  const image::Layout l = layout_at(layout);
  image::Options inverted;
  inverted.layout = l;
  inverted.invert = true;
  return (image::takes_threshold(l) ? 1 : 0) + (image::can_dither(l) ? 2 : 0) +
         (image::options_fit(inverted) ? 4 : 0) + (image::takes_alpha(l, 1) ? 8 : 0) +
         (image::takes_alpha(l, 8) ? 16 : 0) + (image::is_indexed(l) ? 32 : 0);
}

// The bytes a width x height picture takes in the layout, with an alpha
// plane of `alpha` bits a pixel (0, 1 or 8).
std::uint32_t mivo_web_converted_size(std::uint32_t layout, std::uint32_t width,
                                      std::uint32_t height, int alpha) {
  image::Options options;
  options.layout = layout_at(layout);
  options.alpha = alpha;
  return static_cast<std::uint32_t>(image::converted_size(options, width, height));
}

// The colour --background=`text` names, 0xRRGGBB, or -1 for none.
int mivo_web_colour(const char* text) {
  std::uint32_t colour = 0;
  return image::colour_named(text, colour) ? static_cast<int>(colour) : -1;
}

// The picture file file[0..n) in a layout, as --image and its options
// (see picture_options) convert it, into the result, its size into
// mivo_web_picture_width and _height, the threshold it took into
// mivo_web_picture_threshold and its palette for mivo_web_picture_palette;
// the error's number, 0 for none, whose line mivo_web_image_message gives.
int mivo_web_convert(const std::uint8_t* file, std::uint32_t n, std::uint32_t layout, int threshold,
                     int flags, std::uint32_t background) {
  const image::Converted converted =
      image::convert(file, n, picture_options(layout, threshold, flags, background));
  picture_width = converted.width;
  picture_height = converted.height;
  picture_threshold = converted.threshold;
  picture_palette = converted.palette;
  take(converted.bytes);
  return static_cast<int>(converted.error);
}

int mivo_web_picture_threshold() { return picture_threshold; }

// Into the result, the last converted picture's palette, each colour
// 0xRRGGBB in four bytes, low byte first.
void mivo_web_picture_palette() {
  result.clear();
  for (const std::uint32_t c : picture_palette) {
    for (int shift = 0; shift < 32; shift += 8) {
      result += static_cast<char>(c >> shift & 0xFF);
    }
  }
}

// The pixels of the picture file file[0..n) as 8-bit RGBA into the
// result, its size into mivo_web_picture_width and _height; the error's
// number, 0 for none.
int mivo_web_pixels(const std::uint8_t* file, std::uint32_t n) {
  image::Pixels pixels;
  const image::Error error = image::decode(file, n, pixels);
  picture_width = pixels.width;
  picture_height = pixels.height;
  take(pixels.rgba);
  return static_cast<int>(error);
}

// What a display shows for bytes[0..n) of a width x height picture in the
// layout, with the alpha plane of `flags` (as mivo_web_convert's) and the
// palette colours[0..count), as 8-bit RGBA into the result; the error's
// number, 0 for none.
int mivo_web_draw(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t width,
                  std::uint32_t height, std::uint32_t layout, int flags,
                  const std::uint32_t* colours, std::uint32_t count) {
  image::Pixels pixels;
  const image::Error error =
      image::draw(bytes, n, width, height, picture_options(layout, 0, flags & 12, 0),
                  palette_at(colours, count), pixels);
  take(pixels.rgba);
  return static_cast<int>(error);
}

// The largest side, and the most pixels, of a picture the stage converts
// or draws.
std::uint32_t mivo_web_max_side() { return image::kMaxSide; }

std::uint32_t mivo_web_max_pixels() { return static_cast<std::uint32_t>(image::kMaxPixels); }

std::uint32_t mivo_web_picture_width() { return picture_width; }

std::uint32_t mivo_web_picture_height() { return picture_height; }

// Into the result, the line of the picture stage's error number `error`,
// with the kind of file file[0..n) is when the stage does not read it.
void mivo_web_image_message(int error, const std::uint8_t* file, std::uint32_t n) {
  result = image::message(static_cast<image::Error>(error));
  if (static_cast<image::Error>(error) == image::Error::not_supported) {
    result += ": " + image::unsupported_variant(file, n);
  }
}
}
