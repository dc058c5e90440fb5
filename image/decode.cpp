// SPDX-License-Identifier: MIT
// File bytes into RGBA pixels, through stb_image.
#include <climits>
#include <cstring>
#include <memory>

#include "image.h"

// Declarations only: stb.c compiles the decoders.
#include <stb/stb_image.h>

namespace mivo::image {

namespace {

bool starts_with(const std::uint8_t* file, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(file, magic, n) == 0;
}

// Whether the file carries the signature of a format the stage reads; what
// follows may still be damaged.
bool is_image(const std::uint8_t* file, std::size_t size) {
  return starts_with(file, size, "\x89PNG\r\n\x1a\n", 8) || starts_with(file, size, "BM", 2) ||
         starts_with(file, size, "GIF87a", 6) || starts_with(file, size, "GIF89a", 6) ||
         starts_with(file, size, "\xff\xd8\xff", 3);
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

Error decode(const std::uint8_t* file, std::size_t size, Pixels& pixels) {
  pixels = Pixels{};
  if (!is_image(file, size)) {
    return Error::not_an_image;
  }
  // stb counts the file's bytes in an int.
  if (size > std::size_t(INT_MAX)) {
    return Error::too_large;
  }
  const int length = int(size);
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header first, so that a few bytes cannot ask for gigabytes.
  if (stbi_info_from_memory(file, length, &width, &height, &channels) == 0) {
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
