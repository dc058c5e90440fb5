// SPDX-License-Identifier: MIT
// File bytes into RGBA pixels, through stb_image.
#include <cstring>
#include <memory>

#include "checks.h"
#include "image.h"

// Declarations only: stb.c compiles the decoders.
#include <stb/stb_image.h>

namespace mivo::image {

namespace {

bool starts_with(const std::uint8_t* file, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(file, magic, n) == 0;
}

bool is_png(const std::uint8_t* file, std::size_t size) {
  return starts_with(file, size, "\x89PNG\r\n\x1a\n", 8);
}

bool is_jpeg(const std::uint8_t* file, std::size_t size) {
  return starts_with(file, size, "\xff\xd8\xff", 3);
}

bool is_gif(const std::uint8_t* file, std::size_t size) {
  return starts_with(file, size, "GIF87a", 6) || starts_with(file, size, "GIF89a", 6);
}

// Whether every Huffman table that a JPEG's DHT segments define holds at
// most 256 codes. Debian 12's stb_image stores a table's code sizes and
// values in arrays of 257 and 256 bytes without checking the counts, which
// a damaged file may make 4080, so such a file must not reach it. Every
// FF C4 anywhere in the file is read as stb would read a DHT segment there
// (a byte past the end reads as 0, as in stb), which also covers segments
// between the scans of a progressive JPEG; a table that could overflow
// anywhere refuses the file.
bool huffman_tables_fit(const std::uint8_t* file, std::size_t size) {
  const auto byte = [&](std::size_t at) { return at < size ? int(file[at]) : 0; };
  for (std::size_t marker = 0; marker + 1 < size; ++marker) {
    if (file[marker] != 0xFF || file[marker + 1] != 0xC4) {
      continue;
    }
    std::size_t at = marker + 2;
    long left = long(byte(at) << 8 | byte(at + 1)) - 2;
    at += 2;
    while (left > 0 && at < size) {
      int codes = 0;
      for (std::size_t i = 1; i <= 16; ++i) {
        codes += byte(at + i);
      }
      if (codes > 256) {
        return false;
      }
      at += 17 + std::size_t(codes);
      left -= 17 + codes;
    }
  }
  return true;
}

// Whether every chunk of a PNG fits in what is left of the file. stb makes
// room for an IDAT chunk's declared length before it reads the chunk, so a
// few bytes that declare 2 GB would have it ask for them; the chunks it
// reads are these, in this order, up to IEND.
bool png_chunks_fit(const std::uint8_t* file, std::size_t size) {
  std::size_t at = 8;
  while (at + 8 <= size) {
    const std::uint32_t length = std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                                 std::uint32_t(file[at + 2]) << 8 | file[at + 3];
    // Length, type and CRC around the data.
    if (length > size - at - 8 || size - at - 8 - length < 4) {
      return false;
    }
    if (std::memcmp(file + at + 4, "IEND", 4) == 0) {
      break;
    }
    at += 12 + std::size_t(length);
  }
  return true;
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

bool has_signature(const std::uint8_t* start, std::size_t size) {
  return is_png(start, size) || starts_with(start, size, "BM", 2) || is_gif(start, size) ||
         is_jpeg(start, size);
}

Error decode(const std::uint8_t* file, std::size_t size, Pixels& pixels) {
  pixels = Pixels{};
  if (!has_signature(file, size)) {
    return Error::not_an_image;
  }
  // Refused unread; the limit also keeps the count within stb's int.
  if (size > kMaxFileSize) {
    return Error::file_too_large;
  }
  const int length = int(size);
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header first, so that a few bytes cannot ask for gigabytes.
  if ((is_jpeg(file, size) &&
       (!huffman_tables_fit(file, size) || !checks::jpeg_scans_fit(file, size))) ||
      (is_png(file, size) && !png_chunks_fit(file, size)) ||
      stbi_info_from_memory(file, length, &width, &height, &channels) == 0) {
    return Error::damaged;
  }
  // A top-down BMP's header gives its height as a negative number, and so
  // does stb's reading of it.
  const std::int64_t w = width;
  const std::int64_t h = height < 0 ? -std::int64_t(height) : height;
  if (w <= 0 || h == 0) {
    return Error::damaged;
  }
  if (w > kMaxSide || h > kMaxSide || std::uint64_t(w * h) > kMaxPixels) {
    return Error::too_large;
  }
  // Within those limits, what the header declares bounds the work: the
  // image data of a PNG must inflate to its rows, no more, and a GIF must
  // hold its pixels.
  if ((is_png(file, size) && !checks::png_inflates_to_its_rows(file, size)) ||
      (is_gif(file, size) && !checks::gif_is_complete(file, size))) {
    return Error::damaged;
  }
  const std::unique_ptr<stbi_uc, StbFree> rgba(
      stbi_load_from_memory(file, length, &width, &height, &channels, 4));
  if (!rgba) {
    return Error::damaged;
  }
  pixels.width = std::uint32_t(width);
  pixels.height = std::uint32_t(height);
  pixels.rgba.assign(rgba.get(), rgba.get() + std::size_t(width) * std::size_t(height) * 4);
  return Error::none;
}

}  // namespace mivo::image
