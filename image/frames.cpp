// SPDX-License-Identifier: MIT
// The frames of a GIF, through stb_image.
#include "frames.h"

#include <climits>
#include <cstring>
#include <utility>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace mivo::image {

namespace {

bool is_gif(const std::uint8_t* file, std::size_t size) {
  return size >= 6 && (std::memcmp(file, "GIF87a", 6) == 0 || std::memcmp(file, "GIF89a", 6) == 0);
}

// The bytes of the colour table that `flags` (a screen's or an image's
// packed byte) announces.
std::size_t table_bytes(std::uint8_t flags) {
  return (flags & 0x80) != 0 ? 3 * (std::size_t(2) << (flags & 7)) : 0;
}

// Moves `at` past a run of sub-blocks and its terminator; false when the
// file ends first.
bool skip_sub_blocks(const std::uint8_t* file, std::size_t size, std::size_t& at) {
  while (at < size) {
    const std::size_t n = file[at];
    ++at;
    if (n == 0) {
      return true;
    }
    if (n > size - at) {
      return false;
    }
    at += n;
  }
  return false;
}

void append(void* context, void* data, int size) {
  auto* const png = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* const bytes = static_cast<const std::uint8_t*>(data);
  png->insert(png->end(), bytes, bytes + size);
}

}  // namespace

namespace {

// Walks a GIF's blocks from the header to the trailer or the file's end,
// without decoding any; returns the images they announce (0 when the file
// is no GIF or is cut short before the first), and adds to `disposals`,
// unless it is null, the offset of each graphic control's packed byte.
std::size_t walk(const std::uint8_t* file, std::size_t size, std::vector<std::size_t>* disposals) {
  if (!is_gif(file, size) || size < 13) {
    return 0;
  }
  std::size_t at = 13 + table_bytes(file[10]);
  std::size_t images = 0;
  while (at < size) {
    const std::uint8_t kind = file[at];
    if (kind == 0x2C) {
      // Left, top, width, height, flags; the local table; the code size.
      if (size - at < 10) {
        break;
      }
      const std::size_t table = table_bytes(file[at + 9]);
      if (size - at - 10 < table + 1) {
        break;
      }
      at += 10 + table + 1;
      ++images;
      if (!skip_sub_blocks(file, size, at)) {
        break;
      }
    } else if (kind == 0x21) {
      if (disposals != nullptr && size - at >= 4 && file[at + 1] == 0xF9 && file[at + 2] >= 1) {
        disposals->push_back(at + 3);
      }
      at += 2;
      if (at > size || !skip_sub_blocks(file, size, at)) {
        break;
      }
    } else {
      // The trailer, or a byte that starts no block, where stb stops too.
      break;
    }
  }
  return images;
}

}  // namespace

std::size_t gif_image_count(const std::uint8_t* file, std::size_t size) {
  return walk(file, size, nullptr);
}

Frames decode_frames(const std::uint8_t* file, std::size_t size) {
  Frames out;
  if (!is_gif(file, size)) {
    out.frames.emplace_back();
    out.error = decode(file, size, out.frames.back());
    if (out.error != Error::none) {
      out.frames.clear();
    } else {
      out.delays.push_back(-1);
    }
    return out;
  }
  // decode() checks the header and the screen's size; the frames' count
  // bounds the rest.
  Pixels first;
  out.error = decode(file, size, first);
  if (out.error != Error::none) {
    return out;
  }
  const std::uint64_t count = gif_image_count(file, size);
  if (count == 0) {
    out.error = Error::damaged;
    return out;
  }
  if (count * first.width * first.height > kMaxPixels) {
    out.error = Error::too_large;
    return out;
  }
  // Debian 12's stb restores the pixels of a frame disposed as
  // "previous" from a block it takes from before the start of its frames,
  // which it never allocated. Its "background" restores them to what they
  // were before the frame was drawn, which is what "previous" asks, so the
  // frames go to stb with that in its place.
  std::vector<std::uint8_t> copy(file, file + size);
  std::vector<std::size_t> disposals;
  walk(copy.data(), copy.size(), &disposals);
  for (const std::size_t at : disposals) {
    if ((copy[at] & 0x1C) == 3 << 2) {
      copy[at] = std::uint8_t((copy[at] & ~0x1C) | 2 << 2);
    }
  }
  int* delays = nullptr;
  int width = 0;
  int height = 0;
  int layers = 0;
  int channels = 0;
  stbi_uc* const rgba = stbi_load_gif_from_memory(copy.data(), int(size), &delays, &width, &height,
                                                  &layers, &channels, 4);
  if (rgba == nullptr || width <= 0 || height <= 0 || layers <= 0 ||
      std::uint32_t(width) != first.width || std::uint32_t(height) != first.height ||
      std::uint64_t(layers) > count) {
    stbi_image_free(rgba);
    stbi_image_free(delays);
    out.error = Error::damaged;
    return out;
  }
  const std::size_t frame_bytes = std::size_t(width) * std::size_t(height) * 4;
  for (int k = 0; k < layers; ++k) {
    Pixels pixels;
    pixels.width = std::uint32_t(width);
    pixels.height = std::uint32_t(height);
    const stbi_uc* const from = rgba + frame_bytes * std::size_t(k);
    pixels.rgba.assign(from, from + frame_bytes);
    out.frames.push_back(std::move(pixels));
    out.delays.push_back(delays != nullptr && delays[k] >= 0 ? delays[k] : 0);
  }
  stbi_image_free(rgba);
  stbi_image_free(delays);
  return out;
}

Error preview_frames_png(const std::uint8_t* bytes, std::size_t size, std::uint32_t width,
                         std::uint32_t height, std::size_t frames, Layout layout,
                         std::vector<std::uint8_t>& png) {
  png.clear();
  const std::size_t one = converted_size(layout, width, height);
  if (frames == 0 || width == 0 || height == 0 || width > kMaxSide ||
      std::uint64_t(width) * height * frames > kMaxPixels || size / frames != one ||
      size % frames != 0) {
    return Error::wrong_size;
  }
  std::vector<std::uint8_t> rgb;
  rgb.reserve(std::size_t(width) * height * frames * 3);
  for (std::size_t k = 0; k < frames; ++k) {
    Pixels pixels;
    const Error error = draw(bytes + k * one, one, width, height, layout, pixels);
    if (error != Error::none) {
      return error;
    }
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
      rgb.insert(rgb.end(), &pixels.rgba[i], &pixels.rgba[i + 3]);
    }
  }
  if (stbi_write_png_to_func(append, &png, int(width), int(height * frames), 3, rgb.data(),
                             int(width) * 3) == 0) {
    png.clear();
    return Error::wrong_size;
  }
  return Error::none;
}

}  // namespace mivo::image
