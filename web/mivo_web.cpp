// SPDX-License-Identifier: MIT
// The calls that the page and the npm package make into WebAssembly: the
// codec over a whole buffer, the tool's own listing and header writers and
// the picture stage, and the tool's reading of its options, so that the
// browser writes the very bytes the tool writes and refuses what it
// refuses. Each call leaves its output in one result buffer, which the
// caller copies out before its next call; a module runs on one thread, so
// one is enough. The calls marked MIVO_WEB_CALL are the module's exports,
// and no other list names them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "decoder.h"
#include "encoder.h"
#include "header.h"
#include "image.h"
#include "listing.h"

// Emscripten exports every function kept as used (its own
// EMSCRIPTEN_KEEPALIVE is this attribute).
#define MIVO_WEB_CALL __attribute__((used))

namespace {

std::string result;
// The size of the last picture converted or drawn.
std::uint32_t picture_width = 0;
std::uint32_t picture_height = 0;

namespace image = mivo::image;

// The pieces of the stream mivo_web_encode_pieces wrote last, or those
// mivo_web_set_pieces gave the header calls.
HeaderOptions::Pieces pieces;

std::uint8_t* result_bytes() { return reinterpret_cast<std::uint8_t*>(result.data()); }

void take(const std::vector<std::uint8_t>& bytes) { result.assign(bytes.begin(), bytes.end()); }

// The layout with the index `layout` in image::kLayouts, which the caller
// has from mivo_web_layout_name.
image::Layout layout_at(std::uint32_t layout) { return image::kLayouts[layout]; }

image::Options picture_options(std::uint32_t layout, int threshold, int invert, int dither) {
  image::Options options;
  options.layout = layout_at(layout);
  options.threshold = threshold;
  options.invert = invert != 0;
  options.dither = dither != 0;
  return options;
}

}  // namespace

extern "C" {

// Room for n bytes of input, freed with mivo_web_free; null when memory is
// exhausted.
MIVO_WEB_CALL void* mivo_web_alloc(std::uint32_t n) { return std::malloc(n == 0 ? 1 : n); }

MIVO_WEB_CALL void mivo_web_free(void* p) { std::free(p); }

MIVO_WEB_CALL const char* mivo_web_result() { return result.data(); }

MIVO_WEB_CALL std::uint32_t mivo_web_result_size() {
  return static_cast<std::uint32_t>(result.size());
}

// The stream of in[0..n) into the result, the parse of encode_step_best
// when `best` is non-zero; 0 when the input is too long for one stream or
// memory is exhausted.
MIVO_WEB_CALL int mivo_web_encode(const std::uint8_t* in, std::uint32_t n, int best) {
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

// The same in pieces of `piece` bytes (--piece), or of a band of
// `band_rows` rows when that is not 0 (--band, which gave the piece), whose
// offsets mivo_web_offset gives and the header calls write; 0 for a piece
// of no multiple of 8.
MIVO_WEB_CALL int mivo_web_encode_pieces(const std::uint8_t* in, std::uint32_t n,
                                         std::uint32_t piece, std::uint32_t band_rows, int best) {
  if (n > MIVO_ENCODE_MAX_INPUT || piece == 0 || piece % 8 != 0) {
    return 0;
  }
  result.assign(MIVO_ENCODE_BOUND(n), '\0');
  pieces.size = piece;
  pieces.band_rows = band_rows;
  pieces.offsets.assign(MIVO_PIECES(n, piece) + 1, 0);
  auto* const out = result_bytes();
  const auto cap = static_cast<std::uint32_t>(result.size());
  result.resize(best != 0 ? mivo_encode_pieces_best(in, n, piece, out, cap, pieces.offsets.data())
                          : mivo_encode_pieces(in, n, piece, out, cap, pieces.offsets.data()));
  return 1;
}

// Offset k of those pieces, the stream's size after the last; k from 0 to
// the pieces' number.
MIVO_WEB_CALL std::uint32_t mivo_web_offset(std::uint32_t k) {
  return k < pieces.offsets.size() ? pieces.offsets[k] : 0;
}

// The pieces the next header calls write: `count` offsets at offsets[0..),
// pieces of `size` bytes from bands of `band_rows` rows (0 for none); none
// when `size` is 0.
MIVO_WEB_CALL void mivo_web_set_pieces(const std::uint32_t* offsets, std::uint32_t count,
                                       std::uint32_t size, std::uint32_t band_rows) {
  pieces = {};
  if (size != 0) {
    pieces.size = size;
    pieces.band_rows = band_rows;
    pieces.offsets.assign(offsets, offsets + count);
  }
}

MIVO_WEB_CALL std::uint32_t mivo_web_pieces() {
  return static_cast<std::uint32_t>(pieces.offsets.empty() ? 0 : pieces.offsets.size() - 1);
}

// The piece of a band of `rows` rows (--band) of a width x height picture
// in the layout; 0 with the reason into the result when its bytes are no
// multiple of 8.
MIVO_WEB_CALL std::uint32_t mivo_web_band_piece(std::uint32_t layout, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t rows) {
  result = rows == 0 ? "a band has at least one row"
                     : image::band_refusal(layout_at(layout), width, rows);
  return result.empty() ? image::band_piece(layout_at(layout), width, rows,
                                            image::converted_size(layout_at(layout), width, height))
                        : 0;
}

// What stream[0..n) decodes to into the result, 0 when the stream is too
// long to decode in one piece. The result is sized from the stream itself
// (a first pass finds the length) unless `expected` is below
// MIVO_DECODE_TOO_LONG: that many bytes, at most the most the stream can
// decode to, are tried first, and a second pass follows when they fall
// short.
MIVO_WEB_CALL int mivo_web_decode(const std::uint8_t* stream, std::uint32_t n,
                                  std::uint32_t expected) {
  if (n > MIVO_DECODE_MAX_INPUT) {
    return 0;
  }
  const std::uint32_t most = 8 * n;
  const std::uint32_t size = expected < MIVO_DECODE_TOO_LONG ? (expected < most ? expected : most)
                                                             : mivo_decode(stream, n, nullptr, 0);
  result.resize(size);
  const std::uint32_t decoded = mivo_decode(stream, n, result_bytes(), size);
  if (decoded > size) {
    result.resize(decoded);
    mivo_decode(stream, n, result_bytes(), decoded);
  }
  result.resize(decoded);
  return 1;
}

// NAME.txt of stream[0..n) into the result.
MIVO_WEB_CALL void mivo_web_listing(const std::uint8_t* stream, std::uint32_t n) {
  result = listing_text(stream, n);
}

// NAME.h of stream[0..n), which decodes to `decoded_size` bytes, with the
// array array[0..array_n) (a name that refusal_of accepts), into the
// result.
MIVO_WEB_CALL void mivo_web_header(const std::uint8_t* stream, std::uint32_t n,
                                   std::uint32_t decoded_size, const char* array,
                                   std::uint32_t array_n) {
  HeaderOptions options;
  options.array.assign(array, array_n);
  options.decoded_size = decoded_size;
  options.pieces = pieces;
  result = header_text(options, stream, n);
}

// The same for the stream of a width x height picture converted with the
// options of mivo_web_convert, whose header also gives its size and
// layout.
MIVO_WEB_CALL void mivo_web_picture_header(const std::uint8_t* stream, std::uint32_t n,
                                           std::uint32_t decoded_size, const char* array,
                                           std::uint32_t array_n, std::uint32_t width,
                                           std::uint32_t height, std::uint32_t layout,
                                           int threshold, int invert, int dither) {
  HeaderOptions options;
  options.array.assign(array, array_n);
  options.decoded_size = decoded_size;
  options.extra_lines = image::header_lines(options.array, width, height,
                                            picture_options(layout, threshold, invert, dither));
  options.pieces = pieces;
  result = header_text(options, stream, n);
}

// The array's name the tool gives the file name[0..n) into the result.
MIVO_WEB_CALL void mivo_web_array_name(const char* name, std::uint32_t n) {
  result = array_name_for(std::string(name, n));
}

// Into the result, the line (without its line end) with which the tool
// refuses the command line args[0..n), or nothing when it takes it. Each
// argument is its length as four bytes, least significant first, then its
// bytes; the program's name is not among them.
MIVO_WEB_CALL void mivo_web_refuse_options(const std::uint8_t* args, std::uint32_t n) {
  std::vector<Argument> arguments;
  for (std::uint32_t at = 0; n - at >= 4;) {
    const std::uint32_t size = args[at] | args[at + 1] << 8 | args[at + 2] << 16 |
                               static_cast<std::uint32_t>(args[at + 3]) << 24;
    at += 4;
    const std::uint32_t taken = size < n - at ? size : n - at;
    arguments.push_back({std::string(reinterpret_cast<const char*>(args + at), taken)});
    at += taken;
  }
  result = read_command_line(arguments).error;
  if (!result.empty() && result.back() == '\n') {
    result.pop_back();
  }
}

// Into the result, the name of the layout with the index `layout`; 0 past
// the last one.
MIVO_WEB_CALL int mivo_web_layout_name(std::uint32_t layout) {
  if (layout >= sizeof image::kLayouts / sizeof image::kLayouts[0]) {
    return 0;
  }
  result = image::layout_name(layout_at(layout));
  return 1;
}

// What the layout with the index `layout` takes besides --invert: 1 for
// --threshold (a one-bit layout), plus 2 for --dither.
MIVO_WEB_CALL int mivo_web_layout_takes(std::uint32_t layout) {
  return (image::is_mono(layout_at(layout)) ? 1 : 0) +
         (image::can_dither(layout_at(layout)) ? 2 : 0);
}

// The bytes a width x height picture takes in the layout.
MIVO_WEB_CALL std::uint32_t mivo_web_converted_size(std::uint32_t layout, std::uint32_t width,
                                                    std::uint32_t height) {
  return static_cast<std::uint32_t>(image::converted_size(layout_at(layout), width, height));
}

// The picture file file[0..n) in a layout, as --image, --threshold,
// --invert and --dither convert it, into the result, its size into
// mivo_web_picture_width and _height; the error's number, 0 for none,
// whose line mivo_web_image_message gives.
MIVO_WEB_CALL int mivo_web_convert(const std::uint8_t* file, std::uint32_t n, std::uint32_t layout,
                                   int threshold, int invert, int dither) {
  const image::Converted converted =
      image::convert(file, n, picture_options(layout, threshold, invert, dither));
  picture_width = converted.width;
  picture_height = converted.height;
  take(converted.bytes);
  return static_cast<int>(converted.error);
}

// The pixels of the picture file file[0..n) as 8-bit RGBA into the
// result, its size into mivo_web_picture_width and _height; the error's
// number, 0 for none.
MIVO_WEB_CALL int mivo_web_pixels(const std::uint8_t* file, std::uint32_t n) {
  image::Pixels pixels;
  const image::Error error = image::decode(file, n, pixels);
  picture_width = pixels.width;
  picture_height = pixels.height;
  take(pixels.rgba);
  return static_cast<int>(error);
}

// What a display shows for bytes[0..n) of a width x height picture in the
// layout, as 8-bit RGBA into the result; the error's number, 0 for none.
MIVO_WEB_CALL int mivo_web_draw(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t width,
                                std::uint32_t height, std::uint32_t layout) {
  image::Pixels pixels;
  const image::Error error = image::draw(bytes, n, width, height, layout_at(layout), pixels);
  take(pixels.rgba);
  return static_cast<int>(error);
}

// The largest side, and the most pixels, of a picture the stage converts
// or draws.
MIVO_WEB_CALL std::uint32_t mivo_web_max_side() { return image::kMaxSide; }

MIVO_WEB_CALL std::uint32_t mivo_web_max_pixels() {
  return static_cast<std::uint32_t>(image::kMaxPixels);
}

MIVO_WEB_CALL std::uint32_t mivo_web_picture_width() { return picture_width; }

MIVO_WEB_CALL std::uint32_t mivo_web_picture_height() { return picture_height; }

// Into the result, the line of the picture stage's error number `error`.
MIVO_WEB_CALL void mivo_web_image_message(int error) {
  result = image::message(static_cast<image::Error>(error));
}
}
