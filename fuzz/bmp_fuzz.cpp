// SPDX-License-Identifier: MIT
// The stage's BMP reader on arbitrary bytes after a BMP signature: every
// access stays in bounds, a refused file gives no pixels and a variant
// that is not read is named, a decoded one has its size within the limits,
// the whole stage takes the reader's pixels, and a plain file (no
// compression, a header the decoding library reads) that both read gives
// the library's pixels, byte for byte, as before this reader took BMPs
// over.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bmp.h"
#include "fuzz_harness.h"
#include "image.h"

// Declarations only: the stage's library compiles the decoder.
#include <stb/stb_image.h>

namespace img = mivo::image;

namespace {

std::uint32_t le(const std::vector<std::uint8_t>& f, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) {
    v = v << 8 | (at + std::size_t(i) < f.size() ? f[at + std::size_t(i)] : 0);
  }
  return v;
}

// Whether the library read such a file as the reader does: no compression,
// a header it knows, and for 16 bits under a V4 or V5 header an alpha mask
// that the reader also takes (none, or the top bit).
bool plain(const std::vector<std::uint8_t>& f) {
  const std::uint32_t info = le(f, 14, 4);
  if ((info != 40 && info != 108 && info != 124) || le(f, 30, 4) != 0) {
    return false;
  }
  const std::uint32_t mask = le(f, 14 + 52, 4);
  return le(f, 28, 2) != 16 || info == 40 || mask == 0 || mask == 0x8000;
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (file.size() < 2) {
    file.resize(2);
  }
  file[0] = 'B';
  file[1] = 'M';
  img::Pixels pixels;
  const img::Error error = img::decode_bmp(file.data(), file.size(), pixels);
  img::Pixels through_decode;
  FUZZ_CHECK(img::decode(file.data(), file.size(), through_decode) == error);
  FUZZ_CHECK(through_decode.rgba == pixels.rgba && through_decode.width == pixels.width);
  const std::string variant = img::unsupported_variant(file.data(), file.size());
  FUZZ_CHECK((error == img::Error::not_supported) == !variant.empty());
  if (error != img::Error::none) {
    FUZZ_CHECK(pixels.width == 0 && pixels.height == 0 && pixels.rgba.empty());
    return 0;
  }
  const std::uint32_t w = pixels.width;
  const std::uint32_t h = pixels.height;
  FUZZ_CHECK(w > 0 && h > 0 && w <= img::kMaxSide && h <= img::kMaxSide);
  FUZZ_CHECK(std::uint64_t(w) * h <= img::kMaxPixels);
  FUZZ_CHECK(pixels.rgba.size() == std::size_t(w) * h * 4);
  if (plain(file) && file.size() < (std::size_t(1) << 30)) {
    int x = 0;
    int y = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, StbFree> rgba(
        stbi_load_from_memory(file.data(), int(file.size()), &x, &y, &channels, 4));
    if (rgba) {
      FUZZ_CHECK(std::uint32_t(x) == w && std::uint32_t(y) == h);
      FUZZ_CHECK(std::memcmp(rgba.get(), pixels.rgba.data(), pixels.rgba.size()) == 0);
    }
  }
  return 0;
}
