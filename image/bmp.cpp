// SPDX-License-Identifier: MIT
// BMP files into RGBA pixels: every header that paint programs write (the
// OS/2 core header, BITMAPINFOHEADER and its V2 to V5 extensions, OS/2
// 2.x's 64-byte one), palettes of 1, 2, 4 and 8 bits, 16, 24 and 32 bits a
// pixel with or without bit-field masks, and 4- and 8-bit run-length
// encoding. The plain files give the pixels the decoding library gave
// them before this reader took them over.
#include "bmp.h"

#include <cstring>
#include <string>

namespace mivo::image {

namespace {

std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }

std::uint32_t le32(const std::uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// What the headers say, or why the file is not read.
struct Header {
  Error error = Error::none;
  // The variant, for Error::not_supported.
  std::string variant;
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool top_down = false;
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  // Red, green, blue and alpha; alpha 0 for none.
  std::uint32_t masks[4] = {0, 0, 0, 0};
  // An alpha channel that is 0 in every pixel means an opaque picture: the
  // fourth byte of most plain 32-bit files.
  bool all_clear_is_opaque = false;
  // The palette: where it starts, its entries, and their bytes (3 in the
  // OS/2 core header, else 4).
  std::size_t palette_at = 0;
  std::size_t colours = 0;
  std::size_t entry_bytes = 4;
  std::size_t pixels_at = 0;
};

Header refused(Error error, std::string variant = "") {
  Header h;
  h.error = error;
  h.variant = std::move(variant);
  return h;
}

// Whether the mask's bits are one run; 0 counts as one.
bool contiguous(std::uint32_t mask) {
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
  }
  return (mask & (mask + 1)) == 0;
}

Header read_header(const std::uint8_t* file, std::size_t size) {
  if (size < 18) {
    return refused(Error::damaged);
  }
  const std::uint32_t offset = le32(file + 10);
  const std::uint32_t info = le32(file + 14);
  if (info != 12 && info != 40 && info != 52 && info != 56 && info != 64 && info != 108 &&
      info != 124) {
    if (info < 12 || info > size - 14) {
      return refused(Error::damaged);
    }
    return refused(Error::not_supported,
                   "BMP with an info header of " + std::to_string(info) + " bytes");
  }
  if (info > size - 14) {
    return refused(Error::damaged);
  }
  const std::uint8_t* const h = file + 14;
  Header out;
  std::uint32_t planes = 0;
  if (info == 12) {
    out.width = le16(h + 4);
    out.height = le16(h + 6);
    planes = le16(h + 8);
    out.bits = le16(h + 10);
    out.entry_bytes = 3;
  } else {
    out.width = std::int32_t(le32(h + 4));
    out.height = std::int32_t(le32(h + 8));
    planes = le16(h + 12);
    out.bits = le16(h + 14);
    out.compression = le32(h + 16);
  }
  if (planes != 1 || out.width <= 0 || out.height == 0) {
    return refused(Error::damaged);
  }
  out.top_down = out.height < 0;
  out.height = out.top_down ? -out.height : out.height;
  const std::string depth = std::to_string(out.bits) + "-bit";
  std::size_t masks_after = 0;
  switch (out.compression) {
    case kRgb:
      if (out.bits != 1 && out.bits != 2 && out.bits != 4 && out.bits != 8 && out.bits != 16 &&
          out.bits != 24 && out.bits != 32) {
        return refused(Error::not_supported, depth + " BMP");
      }
      if (out.bits == 16) {
        out.masks[0] = 31u << 10;
        out.masks[1] = 31u << 5;
        out.masks[2] = 31u;
        // A V4 or V5 header's alpha mask stands for 16 bits (as the library
        // read it), not for 32, whose layout is fixed; one that cannot be
        // an alpha field beside these is none.
        out.masks[3] = info >= 108 ? le32(h + 52) : 0;
        if (out.masks[3] > 0xFFFF || (out.masks[3] & 0x7FFF) != 0 || !contiguous(out.masks[3])) {
          out.masks[3] = 0;
        }
      } else if (out.bits == 32) {
        out.masks[0] = 0xFFu << 16;
        out.masks[1] = 0xFFu << 8;
        out.masks[2] = 0xFFu;
        out.masks[3] = 0xFFu << 24;
        out.all_clear_is_opaque = true;
      }
      break;
    case kRle8:
    case kRle4:
      if (info == 12 || out.bits != (out.compression == kRle8 ? 8u : 4u)) {
        return refused(Error::damaged);
      }
      if (out.top_down) {
        return refused(Error::not_supported, "top-down run-length encoded BMP");
      }
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (info == 64) {
        return refused(Error::not_supported, "OS/2 BMP with Huffman 1D compression");
      }
      if (out.bits != 16 && out.bits != 32) {
        return refused(Error::not_supported, depth + " BMP with bit-field masks");
      }
      {
        // BITMAPINFOHEADER leaves the masks to the 12 or 16 bytes after it;
        // the longer headers hold them.
        const bool alpha = out.compression == kAlphaBitFields || info >= 56;
        const std::size_t count = alpha ? 4 : 3;
        const std::uint8_t* at = h + 40;
        if (info == 40) {
          masks_after = 4 * count;
          if (masks_after > size - 14 - info) {
            return refused(Error::damaged);
          }
        }
        for (std::size_t i = 0; i < count; ++i) {
          out.masks[i] = le32(at + 4 * i);
        }
      }
      break;
    case kJpeg:
      return refused(Error::not_supported, info == 64 ? "OS/2 BMP with 24-bit run-length encoding"
                                                      : "BMP that holds a JPEG picture");
    case kPng:
      return refused(Error::not_supported, "BMP that holds a PNG picture");
    default:
      return refused(Error::not_supported,
                     "BMP with compression method " + std::to_string(out.compression));
  }
  if (out.compression == kBitFields || out.compression == kAlphaBitFields) {
    for (const std::uint32_t mask : out.masks) {
      if (!contiguous(mask)) {
        return refused(Error::not_supported, "BMP with bit-field masks that are not contiguous");
      }
    }
    if (out.masks[0] == 0 || out.masks[1] == 0 || out.masks[2] == 0 ||
        (out.masks[0] & out.masks[1]) != 0 || (out.masks[0] & out.masks[2]) != 0 ||
        (out.masks[1] & out.masks[2]) != 0 ||
        ((out.masks[0] | out.masks[1] | out.masks[2]) & out.masks[3]) != 0 ||
        (out.bits == 16 && (out.masks[0] | out.masks[1] | out.masks[2] | out.masks[3]) > 0xFFFF)) {
      return refused(Error::damaged);
    }
  }
  // The palette fills the room between the headers and the pixels, up to
  // 256 entries.
  const std::size_t headers = 14 + std::size_t(info) + masks_after;
  if (offset < headers || offset > size) {
    return refused(Error::damaged);
  }
  out.pixels_at = offset;
  if (out.bits <= 8) {
    out.palette_at = headers;
    const std::size_t room = (offset - headers) / out.entry_bytes;
    if (room == 0) {
      return refused(Error::damaged);
    }
    out.colours = room > 256 ? 256 : room;
  }
  return out;
}

// A field of `mask` in `v` widened to 8 bits: by repeating its bits when
// it has fewer, by its highest 8 when it has more.
std::uint8_t field(std::uint32_t v, std::uint32_t mask) {
  unsigned low = 0;
  while (((mask >> low) & 1) == 0) {
    ++low;
  }
  unsigned bits = 0;
  while (low + bits < 32 && ((mask >> (low + bits)) & 1) != 0) {
    ++bits;
  }
  const std::uint32_t f = (v & mask) >> low;
  if (bits >= 8) {
    return std::uint8_t(f >> (bits - 8));
  }
  unsigned out = 0;
  for (int shift = 8 - int(bits); shift > -int(bits); shift -= int(bits)) {
    out |= shift >= 0 ? f << unsigned(shift) : f >> unsigned(-shift);
  }
  return std::uint8_t(out);
}

struct Colour {
  std::uint8_t r, g, b;
};

// The palette's entries; an index past them is black, as the library
// showed one.
std::vector<Colour> palette_of(const std::uint8_t* file, const Header& h) {
  std::vector<Colour> palette(std::size_t(1) << h.bits, Colour{0, 0, 0});
  for (std::size_t i = 0; i < h.colours && i < palette.size(); ++i) {
    const std::uint8_t* e = file + h.palette_at + i * h.entry_bytes;
    palette[i] = {e[2], e[1], e[0]};
  }
  return palette;
}

// Palette indices, rows top to bottom, from 4- or 8-bit run-length encoded
// data: two bytes a code. A count n > 0 repeats the next byte's pixel (8
// bits) or its two nibbles in turn, the high one first (4 bits); 0 0 ends
// the row, 0 1 the picture, 0 2 dx dy moves right and up; 0 n for n >= 3
// takes n pixels as they stand, in bytes padded to an even count. Pixels a
// code skips keep index 0; pixels past the right edge or the top are
// dropped. Data that ends before the end of the picture's code is
// damaged.
Error run_length(const std::uint8_t* file, std::size_t size, const Header& h,
                 std::vector<std::uint8_t>& indices) {
  const auto w = std::uint64_t(h.width);
  const auto rows = std::uint64_t(h.height);
  indices.assign(w * rows, 0);
  const bool eight = h.compression == kRle8;
  std::uint64_t x = 0;
  std::uint64_t row = 0;  // from the bottom
  const auto put = [&](unsigned index) {
    if (x < w && row < rows) {
      indices[(rows - 1 - row) * w + x] = std::uint8_t(index);
    }
    ++x;
  };
  std::size_t at = h.pixels_at;
  for (;;) {
    if (size - at < 2) {
      return Error::damaged;
    }
    const unsigned n = file[at];
    const unsigned c = file[at + 1];
    at += 2;
    if (n > 0) {
      for (unsigned k = 0; k < n; ++k) {
        put(eight ? c : k % 2 == 0 ? c >> 4 : c & 15);
      }
    } else if (c == 0) {
      x = 0;
      ++row;
    } else if (c == 1) {
      return Error::none;
    } else if (c == 2) {
      if (size - at < 2) {
        return Error::damaged;
      }
      x += file[at];
      row += file[at + 1];
      at += 2;
    } else {
      const std::size_t bytes = eight ? c : (c + 1) / 2;
      if (size - at < bytes) {
        return Error::damaged;
      }
      for (unsigned k = 0; k < c; ++k) {
        const unsigned b = file[at + (eight ? k : k / 2)];
        put(eight ? b : k % 2 == 0 ? b >> 4 : b & 15);
      }
      at += bytes + bytes % 2;
      at = at > size ? size : at;
    }
  }
}

}  // namespace

bool is_bmp(const std::uint8_t* file, std::size_t size) {
  return size >= 2 && file[0] == 'B' && file[1] == 'M';
}

std::string unsupported_variant(const std::uint8_t* file, std::size_t size) {
  if (!is_bmp(file, size)) {
    return "";
  }
  const Header h = read_header(file, size);
  return h.error == Error::not_supported ? h.variant : "";
}

Error decode_bmp(const std::uint8_t* file, std::size_t size, Pixels& pixels) {
  pixels = Pixels{};
  const Header h = read_header(file, size);
  if (h.error != Error::none) {
    return h.error;
  }
  if (h.width > std::int64_t(kMaxSide) || h.height > std::int64_t(kMaxSide) ||
      std::uint64_t(h.width * h.height) > kMaxPixels) {
    return Error::too_large;
  }
  const auto w = std::size_t(h.width);
  const auto rows = std::size_t(h.height);
  std::vector<std::uint8_t> rgba(w * rows * 4);
  const auto pixel = [&](std::size_t x, std::size_t y) { return &rgba[(y * w + x) * 4]; };
  if (h.compression == kRle8 || h.compression == kRle4) {
    std::vector<std::uint8_t> indices;
    const Error error = run_length(file, size, h, indices);
    if (error != Error::none) {
      return error;
    }
    const std::vector<Colour> palette = palette_of(file, h);
    for (std::size_t i = 0; i < indices.size(); ++i) {
      const Colour c = palette[indices[i]];
      std::uint8_t* p = &rgba[i * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  } else {
    // Each row padded to a multiple of 4 bytes, the last one too.
    const std::uint64_t stride = (std::uint64_t(w) * h.bits + 31) / 32 * 4;
    if (std::uint64_t(size - h.pixels_at) < stride * rows) {
      return Error::damaged;
    }
    const std::vector<Colour> palette = h.bits <= 8 ? palette_of(file, h) : std::vector<Colour>();
    unsigned alpha_seen = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::uint8_t* line = file + h.pixels_at + i * stride;
      const std::size_t y = h.top_down ? i : rows - 1 - i;
      for (std::size_t x = 0; x < w; ++x) {
        std::uint8_t* p = pixel(x, y);
        p[3] = 255;
        if (h.bits <= 8) {
          const std::size_t bit = x * h.bits;
          const unsigned index = (line[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
          const Colour c = palette[index];
          p[0] = c.r;
          p[1] = c.g;
          p[2] = c.b;
        } else if (h.bits == 24) {
          p[0] = line[3 * x + 2];
          p[1] = line[3 * x + 1];
          p[2] = line[3 * x];
        } else {
          const std::uint32_t v = h.bits == 16 ? le16(line + 2 * x) : le32(line + 4 * x);
          p[0] = field(v, h.masks[0]);
          p[1] = field(v, h.masks[1]);
          p[2] = field(v, h.masks[2]);
          p[3] = h.masks[3] != 0 ? field(v, h.masks[3]) : 255;
          alpha_seen |= p[3];
        }
      }
    }
    if (h.all_clear_is_opaque && alpha_seen == 0) {
      for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
      }
    }
  }
  pixels.width = std::uint32_t(w);
  pixels.height = std::uint32_t(rows);
  pixels.rgba = std::move(rgba);
  return Error::none;
}

}  // namespace mivo::image
