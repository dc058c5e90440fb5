/* SPDX-License-Identifier: MIT */
// The picture stage: a PNG, BMP, GIF or JPEG file turned into the bytes a
// display takes, and those bytes drawn back as a PNG preview.
//
// Pure functions over memory: file bytes in, converted bytes and PNG bytes
// out. Nothing here opens a file, keeps state between calls or reads the
// locale or the clock, so the same inputs give the same bytes in the tool
// and in a WebAssembly build. doc/images.md states every layout and the
// dither arithmetic byte for byte.
//
//   mivo::image::Options options;
//   options.layout = mivo::image::Layout::mono_pages;
//   const mivo::image::Converted c = mivo::image::convert(file, size, options);
//   if (c.error != mivo::image::Error::none) {
//     puts(mivo::image::message(c.error));
//   }  // else c.width, c.height, c.bytes
#ifndef MIVO_IMAGE_H
#define MIVO_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mivo::image {

// How the converted bytes lay the pixels out. Y below is a pixel's
// luminance, (299 R + 587 G + 114 B + 500) / 1000.
enum class Layout {
  // One bit a pixel, rows top to bottom, each row (W + 7) / 8 bytes, bit 7
  // the leftmost pixel; 1 where Y >= the threshold.
  mono_rows,
  // The same with bit 0 the leftmost pixel (XBM).
  mono_xbm,
  // (H + 7) / 8 pages top to bottom, each W bytes left to right; byte x of
  // page p holds rows 8p to 8p + 7 of column x, bit 0 the top row, rows
  // past H 0 (SSD1306 and SH1106 OLEDs).
  mono_pages,
  // Four bits a pixel, rows top to bottom, each row (W + 1) / 2 bytes, the
  // high nibble the left pixel; value (15 Y + 127) / 255.
  gray4,
  // (R >> 3) << 11 | (G >> 2) << 5 | B >> 3 a pixel, low byte first.
  rgb565,
  // The same, high byte first (SPI TFT controllers).
  rgb565be,
  // (R >> 5) << 5 | (G >> 5) << 2 | B >> 6, one byte a pixel.
  rgb332,
};

// Every layout, in the order above.
inline constexpr Layout kLayouts[] = {Layout::mono_rows, Layout::mono_xbm, Layout::mono_pages,
                                      Layout::gray4,     Layout::rgb565,   Layout::rgb565be,
                                      Layout::rgb332};

// The layout's name on the command line: "mono-rows", "mono-xbm",
// "mono-pages", "gray4", "rgb565", "rgb565be", "rgb332".
const char* layout_name(Layout layout);

// The layout named `name`; false, leaving `layout` as it is, for any other
// text.
bool layout_named(std::string_view name, Layout& layout);

// Whether the layout has one bit a pixel, which a threshold decides.
bool is_mono(Layout layout);

// Whether --dither applies: the one-bit layouts and gray4.
bool can_dither(Layout layout);

struct Options {
  Layout layout = Layout::mono_rows;
  // A one-bit pixel is 1 when Y >= threshold; 0 to 255, one-bit layouts
  // only.
  int threshold = 128;
  // Flips every bit of every pixel's value, in any layout.
  bool invert = false;
  // Floyd-Steinberg error diffusion; one-bit layouts and gray4 only.
  bool dither = false;
};

enum class Error {
  none,
  // Not a PNG, BMP, GIF or JPEG file.
  not_an_image,
  // Such a file, but one that cannot be decoded: cut short or damaged.
  damaged,
  // Wider or taller than kMaxSide, or more than kMaxPixels in all: refused
  // from the file's header, before any pixel is decoded.
  too_large,
  // Options that the layout does not take (see Options).
  bad_options,
  // Bytes whose count is not the layout's size for the width and height.
  wrong_size,
  // A file of more than kMaxFileSize bytes, refused unread.
  file_too_large,
};

// One line of English for the error, without a line end; "" for none.
const char* message(Error error);

inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 24;
// The most bytes a picture file may hold, 256 MiB: twice the largest
// image data a PNG within the limits above can have unpacked (16-bit
// RGBA), which no file of a picture that the stage takes needs to exceed.
inline constexpr std::uint64_t kMaxFileSize = std::uint64_t(1) << 28;

// Whether `start`, the first bytes of a file (kSignatureSize of them, or
// the whole file when it is shorter), carries the signature of a PNG, BMP,
// GIF or JPEG file; what follows may still be damaged. A reader checks
// this before it reads further.
inline constexpr std::size_t kSignatureSize = 8;
bool has_signature(const std::uint8_t* start, std::size_t size);

// A decoded picture: 8-bit R, G, B, A for each pixel, rows top to bottom.
struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes a whole file: a PNG (every colour type and bit depth, interlaced
// or not; 16-bit samples keep their high byte), a BMP (1, 4, 8, 24 and
// 32 bits, top-down or bottom-up, no RLE), the first frame of a GIF, or a
// JPEG (baseline or progressive). A file that ends before its pixels do,
// a PNG whose image data inflates to more or less than its rows, and a
// JPEG with more scans than its coefficients can take are damaged. On an
// error `pixels` is left empty.
Error decode(const std::uint8_t* file, std::size_t size, Pixels& pixels);

// The bytes a `width` x `height` picture takes in `layout`.
std::size_t converted_size(Layout layout, std::uint32_t width, std::uint32_t height);

// A band of `rows` rows of a `width`-pixel-wide picture, whose bytes make
// the pieces of a stream (mivo --band): they must be a multiple of 8, and
// in mono_pages the rows whole pages of 8. Empty when they are, else why
// not, naming the nearest rows that work: "a band of 12 rows is no whole
// number of 8-row pages; 8 or 16 rows work". `rows` is at least 1.
std::string band_refusal(Layout layout, std::uint32_t width, std::uint32_t rows);

// The bytes of such a band that band_refusal accepts.
std::uint64_t band_bytes(Layout layout, std::uint32_t width, std::uint32_t rows);

// The piece such bands make of `total` converted bytes: the band's bytes,
// or, for a band of the whole picture or more, one piece of all of them
// (rounded up to a multiple of 8).
std::uint32_t band_piece(Layout layout, std::uint32_t width, std::uint32_t rows, std::size_t total);

// Pixels in the layout of `options`, transparency drawn over black first
// (each channel C becomes (C A + 127) / 255). Error::bad_options when the
// options do not fit the layout, and then `bytes` is left empty.
Error convert_pixels(const Pixels& pixels, const Options& options,
                     std::vector<std::uint8_t>& bytes);

struct Converted {
  Error error = Error::none;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // converted_size(layout, width, height) bytes; empty on an error.
  std::vector<std::uint8_t> bytes;
};

// decode() and then convert_pixels(): the whole stage from file bytes.
// Options that do not fit the layout are refused before the file is read.
Converted convert(const std::uint8_t* file, std::size_t size, const Options& options);

// The layout and the options that change its bytes, as a C header names
// them: "mono-pages, threshold 128, inverted, dithered"; the threshold for
// the one-bit layouts only.
std::string describe(const Options& options);

// The lines that a C header of converted bytes with the array `array`
// carries after its size macros, each without its line end: a comment
// with the size and describe(options), then the macros <array>_WIDTH and
// <array>_HEIGHT, unsigned.
std::vector<std::string> header_lines(const std::string& array, std::uint32_t width,
                                      std::uint32_t height, const Options& options);

// What a display shows for converted bytes: the layout undone, each value
// widened back to 8 bits (a one-bit pixel 1 is white and 0 black, a gray4
// value v is 17 v, a field of n bits repeats its bits to fill 8), opaque.
// Error::wrong_size, leaving `pixels` empty, when `size` is not
// converted_size(layout, width, height) or the picture is too large.
Error draw(const std::uint8_t* bytes, std::size_t size, std::uint32_t width, std::uint32_t height,
           Layout layout, Pixels& pixels);

// draw() written as an 8-bit RGB PNG file, the same bytes on every
// platform.
Error preview_png(const std::uint8_t* bytes, std::size_t size, std::uint32_t width,
                  std::uint32_t height, Layout layout, std::vector<std::uint8_t>& png);

}  // namespace mivo::image

#endif
