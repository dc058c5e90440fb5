// SPDX-License-Identifier: MIT
#include "checks.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

// Declarations only: stb.c compiles the decoders.
#include <stb/stb_image.h>

namespace mivo::image::checks {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The bytes of a pass of `w` x `h` pixels of `bits` bits each, a filter
// byte before each row; none for a pass without pixels.
std::uint64_t pass_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t bits) {
  return w == 0 || h == 0 ? 0 : h * (1 + (w * bits + 7) / 8);
}

// The samples of a pixel for each PNG colour type, 0 for a type that does
// not exist or a depth that the type does not take.
int png_samples(int colour, int depth) {
  const bool depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
  if (!depth_ok) {
    return 0;
  }
  switch (colour) {
    case 0:
      return 1;
    case 3:
      return depth <= 8 ? 1 : 0;
    case 2:
      return depth >= 8 ? 3 : 0;
    case 4:
      return depth >= 8 ? 2 : 0;
    case 6:
      return depth >= 8 ? 4 : 0;
    default:
      return 0;
  }
}

}  // namespace

bool png_inflates_to_its_rows(const std::uint8_t* file, std::size_t size) {
  // The chunks as stb reads them: a CgBI chunk anywhere makes the data raw
  // deflate, without zlib's header; the first other chunk is IHDR.
  bool apple = false;
  const std::uint8_t* header = nullptr;
  std::vector<const std::uint8_t*> parts;
  std::vector<std::size_t> lengths;
  std::size_t data = 0;
  for (std::size_t at = 8; at + 12 <= size;) {
    const std::uint32_t length = be32(file + at);
    const std::uint8_t* type = file + at + 4;
    if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    if (std::memcmp(type, "CgBI", 4) == 0) {
      apple = true;
    } else if (header == nullptr) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
        return false;
      }
      header = file + at + 8;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      parts.push_back(file + at + 8);
      lengths.push_back(length);
      data += length;
    }
    at += 12 + std::size_t(length);
  }
  if (header == nullptr || parts.empty()) {
    return false;
  }
  const std::uint64_t w = be32(header);
  const std::uint64_t h = be32(header + 4);
  const int samples = png_samples(header[9], header[8]);
  if (samples == 0 || header[12] > 1) {
    return false;
  }
  const std::uint64_t bits = std::uint64_t(samples) * header[8];
  std::uint64_t rows = pass_bytes(w, h, bits);
  if (header[12] == 1) {
    // Adam7: each pass's first column and row, and its steps.
    static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    rows = 0;
    for (const auto& p : kPass) {
      rows += pass_bytes((w + std::uint64_t(p[2] - p[0] - 1)) / std::uint64_t(p[2]),
                         (h + std::uint64_t(p[3] - p[1] - 1)) / std::uint64_t(p[3]), bits);
    }
  }
  // Within the stage's limits the rows take at most 16384 x 16384 pixels'
  // worth of 64 bits, a filter byte each, and the file is under 2 GB.
  if (rows >= std::uint64_t(INT32_MAX) || data >= std::size_t(INT32_MAX)) {
    return false;
  }
  std::vector<std::uint8_t> joined;
  const std::uint8_t* stream = parts.front();
  if (parts.size() > 1) {
    joined.reserve(data);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      joined.insert(joined.end(), parts[i], parts[i] + lengths[i]);
    }
    stream = joined.data();
  }
  // One byte more than the rows: a stream that fills it says more than
  // they take. stb's inflate fails, having written no further, when the
  // stream would go past the buffer's end.
  const int room = int(rows) + 1;
  const std::unique_ptr<char[]> rows_buffer(new char[std::size_t(room)]);
  const auto* const in = reinterpret_cast<const char*>(stream);
  const int made = apple ? stbi_zlib_decode_noheader_buffer(rows_buffer.get(), room, in, int(data))
                         : stbi_zlib_decode_buffer(rows_buffer.get(), room, in, int(data));
  return made == int(rows);
}

bool jpeg_scans_fit(const std::uint8_t* file, std::size_t size) {
  const auto be16 = [&](std::size_t at) {
    return at + 2 <= size ? std::size_t(file[at]) << 8 | file[at + 1] : std::size_t(0);
  };
  // A marker at `at`: FF, any FF fill, then its code, which `at` passes.
  const auto marker = [&](std::size_t& at) {
    if (at >= size || file[at] != 0xFF) {
      return -1;
    }
    while (at < size && file[at] == 0xFF) {
      ++at;
    }
    return at < size ? int(file[at++]) : -1;
  };
  // The segments stb reads past, with a length that counts itself.
  const auto segment = [](int m) {
    return m == 0xDB || m == 0xC4 || m == 0xDD || (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
  };
  // Up to the frame, stb passes over any bytes between segments.
  std::size_t at = 2;
  int m = -1;
  for (;;) {
    while (at < size && file[at] != 0xFF) {
      ++at;
    }
    m = marker(at);
    if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      break;
    }
    if (!segment(m) || be16(at) < 2) {
      return true;
    }
    at += be16(at);
  }
  const bool progressive = m == 0xC2;
  const std::size_t frame_length = be16(at);
  const std::size_t components = at + 8 <= size ? file[at + 7] : 0;
  if (components == 0 || components > 4 || at + 8 + 3 * components > size) {
    return true;
  }
  std::array<int, 4> ids{};
  for (std::size_t c = 0; c < components; ++c) {
    ids[c] = file[at + 8 + 3 * c];
  }
  at += frame_length;
  // The scans that have carried each coefficient of each component.
  std::array<std::array<int, 64>, 4> carried{};
  const int most = progressive ? kProgressiveScansPerCoefficient : 1;
  for (;;) {
    m = marker(at);
    if (m == 0xDA) {
      const std::size_t length = be16(at);
      const std::size_t n = at + 2 < size ? file[at + 2] : 0;
      if (n < 1 || n > components || length != 6 + 2 * n || at + length > size) {
        return true;
      }
      const std::size_t spectrum = at + 3 + 2 * n;
      const int first = progressive ? file[spectrum] : 0;
      const int last = progressive ? file[spectrum + 1] : 63;
      if (first > last || last > 63) {
        return true;
      }
      for (std::size_t i = 0; i < n; ++i) {
        std::size_t c = 0;
        while (c < components && ids[c] != file[at + 3 + 2 * i]) {
          ++c;
        }
        if (c == components) {
          return true;
        }
        for (int k = first; k <= last; ++k) {
          if (++carried[c][std::size_t(k)] > most) {
            return false;
          }
        }
      }
      at += length;
      // The entropy-coded data runs to the first marker that is neither a
      // stuffed FF 00 nor a restart; stb goes on from there or not at all.
      for (;;) {
        while (at < size && file[at] != 0xFF) {
          ++at;
        }
        std::size_t next = at;
        while (next < size && file[next] == 0xFF) {
          ++next;
        }
        if (next >= size) {
          return true;
        }
        if (file[next] != 0x00 && (file[next] < 0xD0 || file[next] > 0xD7)) {
          break;
        }
        at = next + 1;
      }
    } else if (m == 0xDC) {
      at += 4;
    } else if (segment(m) && be16(at) >= 2) {
      at += be16(at);
    } else {
      // The end of the picture, or a marker at which stb stops.
      return true;
    }
  }
}

namespace {

// A GIF's data sub-blocks from `at`, each a length byte and that many
// bytes, up to the empty one, which `at` passes; false when the file ends
// first.
bool skip_sub_blocks(const std::uint8_t* file, std::size_t size, std::size_t& at) {
  while (at < size) {
    const std::size_t n = file[at];
    if (n == 0) {
      ++at;
      return true;
    }
    if (n >= size - at) {
      return false;
    }
    at += 1 + n;
  }
  return false;
}

// Whether the LZW data from `at` (its minimum code size, then its
// sub-blocks) gives at least `pixels` pixels, decoded as stb decodes it:
// a clear code first, the code size growing as the table fills, up to 12
// bits.
bool lzw_gives(const std::uint8_t* file, std::size_t size, std::size_t at, std::uint64_t pixels) {
  if (pixels == 0) {
    return true;
  }
  const int minimum = at < size ? file[at++] : 13;
  if (minimum > 12) {
    return false;
  }
  const int clear = 1 << minimum;
  // The length of the string of each code; stb's table holds 8192.
  std::vector<std::uint32_t> length(8192, 1);
  int code_size = minimum + 1;
  int mask = (1 << code_size) - 1;
  int next = clear + 2;
  int previous = -1;
  bool cleared = false;
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t block = 0;
  std::uint64_t given = 0;
  for (;;) {
    if (held < code_size) {
      if (block == 0) {
        block = at < size ? file[at++] : 0;
        if (block == 0) {
          return false;
        }
      }
      --block;
      bits |= std::uint32_t(at < size ? file[at++] : 0) << held;
      held += 8;
      continue;
    }
    const int code = int(bits & std::uint32_t(mask));
    bits >>= code_size;
    held -= code_size;
    if (code == clear) {
      code_size = minimum + 1;
      mask = (1 << code_size) - 1;
      next = clear + 2;
      previous = -1;
      cleared = true;
    } else if (code == clear + 1 || code > next || !cleared) {
      return false;
    } else {
      if (previous >= 0) {
        length[std::size_t(next)] = length[std::size_t(previous)] + 1;
        if (++next > 8192) {
          return false;
        }
      } else if (code == next) {
        return false;
      }
      given += length[std::size_t(code)];
      if (given >= pixels) {
        return true;
      }
      if ((next & mask) == 0 && next <= 0x0FFF) {
        ++code_size;
        mask = (1 << code_size) - 1;
      }
      previous = code;
    }
  }
}

}  // namespace

bool gif_is_complete(const std::uint8_t* file, std::size_t size) {
  const auto table = [](std::uint8_t flags) {
    return (flags & 0x80) != 0 ? std::size_t(3) << ((flags & 7) + 1) : 0;
  };
  // Signature and logical screen, 13 bytes, then the global colour table.
  if (size < 13) {
    return false;
  }
  std::size_t at = 13 + table(file[10]);
  bool first = true;
  while (at < size) {
    const std::uint8_t tag = file[at++];
    if (tag == 0x3B) {
      return !first;
    }
    if (tag == 0x21) {
      if (at >= size) {
        return false;
      }
      const std::uint8_t label = file[at++];
      // stb reads a graphic control extension's block as 4 bytes whatever
      // its length byte says; that length is the only one a GIF may give.
      if (label == 0xF9 && (at >= size || file[at] != 4)) {
        return false;
      }
      if (!skip_sub_blocks(file, size, at)) {
        return false;
      }
    } else if (tag == 0x2C) {
      if (size - at < 10) {
        return false;
      }
      const std::uint64_t w = std::uint64_t(file[at + 4]) | std::uint64_t(file[at + 5]) << 8;
      const std::uint64_t h = std::uint64_t(file[at + 6]) | std::uint64_t(file[at + 7]) << 8;
      const std::size_t colours = table(file[at + 8]);
      at += 9;
      if (colours > size - at) {
        return false;
      }
      at += colours;
      if (first && !lzw_gives(file, size, at, w * h)) {
        return false;
      }
      first = false;
      // The LZW code size, then the data.
      ++at;
      if (!skip_sub_blocks(file, size, at)) {
        return false;
      }
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace mivo::image::checks
