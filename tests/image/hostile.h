// SPDX-License-Identifier: MIT
// Pictures made to cost their reader more than their header declares: a
// PNG whose image data inflates far past its rows, and a JPEG whose scans
// are repeated. The picture stage's tests refuse them, and
// mivo_make_hostile writes them for scripts/image-time.sh, which measures
// what the worst files the stage takes still cost.
#ifndef MIVO_TESTS_IMAGE_HOSTILE_H
#define MIVO_TESTS_IMAGE_HOSTILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostile {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(std::uint8_t(v >> shift));
  }
}

inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) {
      c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
  }
  return ~c;
}

inline void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, std::uint32_t(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32(png, crc32(png.data() + start, png.size() - start));
}

// A PNG of `w` x `h` pixels of the colour type and depth given, its image
// data the zlib stream `stream` split into `parts` IDAT chunks.
inline Bytes png(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour,
                 std::uint8_t interlace, const Bytes& stream, std::size_t parts = 1) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32(header, w);
  put32(header, h);
  header.insert(header.end(), {depth, colour, 0, 0, interlace});
  chunk(out, "IHDR", header);
  const std::size_t step = (stream.size() + parts - 1) / parts;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    const std::size_t end = at + step < stream.size() ? at + step : stream.size();
    chunk(out, "IDAT",
          Bytes(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(end)));
  }
  chunk(out, "IEND", {});
  return out;
}

// A zlib stream of `n` zero bytes in one block of deflate's fixed codes: a
// literal 0, then copies of 258 bytes from one byte back (13 bits each),
// then literals for what is left. About 160 times smaller than the bytes
// it stands for.
inline Bytes zlib_zeros(std::uint64_t n) {
  Bytes out{0x78, 0x01};
  std::uint32_t bits = 0;
  int held = 0;
  // Deflate's bits go least significant first; its Huffman codes most
  // significant first, so a code is put reversed.
  const auto put = [&](std::uint32_t value, int count) {
    bits |= value << held;
    held += count;
    while (held >= 8) {
      out.push_back(std::uint8_t(bits));
      bits >>= 8;
      held -= 8;
    }
  };
  const auto code = [&](std::uint32_t value, int count) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < count; ++i) {
      reversed |= ((value >> i) & 1u) << (count - 1 - i);
    }
    put(reversed, count);
  };
  put(1, 1);  // the last block
  put(1, 2);  // fixed codes
  std::uint64_t left = n;
  if (left > 0) {
    code(0x30, 8);  // literal 0
    --left;
  }
  for (; left >= 258; left -= 258) {
    code(0xC5, 8);  // length 258, symbol 285
    code(0, 5);     // distance 1
  }
  for (; left > 0; --left) {
    code(0x30, 8);
  }
  code(0, 7);  // end of block
  if (held > 0) {
    put(0, 8 - held);
  }
  // Adler-32 of n zeros: a stays 1, b gains 1 for each byte.
  put32(out, std::uint32_t((n % 65521) << 16 | 1));
  return out;
}

// A JPEG's bytes cut where its scans start and end: everything up to the
// segments after its frame header, the segments and scans up to its end
// marker, and the last scan, its entropy-coded data with it.
struct JpegParts {
  Bytes head;
  Bytes body;
  Bytes last_scan;
};

// The parts of `jpeg`, a well-formed JPEG, with its frame header's height
// and width made `side` unless that is 0; empty parts when it is not one.
inline JpegParts jpeg_parts(const Bytes& jpeg, std::uint16_t side) {
  JpegParts parts;
  std::size_t at = 2;
  std::size_t frame = 0;
  std::size_t body = 0;
  std::size_t last = 0;
  while (at + 2 <= jpeg.size() && jpeg[at] == 0xFF) {
    const int m = jpeg[at + 1];
    if (m == 0xD9 && frame != 0) {
      parts.head.assign(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(body));
      parts.body.assign(jpeg.begin() + std::ptrdiff_t(body), jpeg.begin() + std::ptrdiff_t(at));
      parts.last_scan.assign(jpeg.begin() + std::ptrdiff_t(last),
                             jpeg.begin() + std::ptrdiff_t(at));
      for (const std::size_t field : {frame + 5, frame + 7}) {
        if (side != 0) {
          parts.head[field] = std::uint8_t(side >> 8);
          parts.head[field + 1] = std::uint8_t(side);
        }
      }
      return parts;
    }
    if (at + 4 > jpeg.size()) {
      break;
    }
    const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      frame = at;
      body = at + 2 + length;
    }
    if (m != 0xDA) {
      at += 2 + length;
      continue;
    }
    last = at;
    at += 2 + length;
    while (at + 1 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] != 0 &&
                                     (jpeg[at + 1] < 0xD0 || jpeg[at + 1] > 0xD7))) {
      ++at;
    }
  }
  return {};
}

// `parts` with its body `bodies` times and then its last scan
// `last_scans` times more, and the end marker.
inline Bytes jpeg_repeated(const JpegParts& parts, int bodies, int last_scans) {
  Bytes out = parts.head;
  for (int i = 0; i < bodies; ++i) {
    out.insert(out.end(), parts.body.begin(), parts.body.end());
  }
  for (int i = 0; i < last_scans; ++i) {
    out.insert(out.end(), parts.last_scan.begin(), parts.last_scan.end());
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// `parts` with, after its scans, scans of one coefficient of one
// component each that carry no data at all: a table whose one code, a
// single 0 bit, says that the next 16384 blocks end at once, which the
// bits a decoder makes up past the data repeat for the whole picture.
// For each component of the frame (in order, `ids`), each AC coefficient
// comes in `more[c]` such scans more: the most scans a progressive JPEG
// may take, at the least cost each.
inline Bytes jpeg_one_coefficient_scans(const JpegParts& parts, const std::vector<int>& ids,
                                        const std::vector<int>& more) {
  Bytes out = parts.head;
  out.insert(out.end(), parts.body.begin(), parts.body.end());
  // AC table 3: one code of one bit, run 14 of blocks that end (EOBRUN).
  out.insert(out.end(),
             {0xFF, 0xC4, 0x00, 20, 0x13, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0});
  // A component without its count takes no scans more.
  for (std::size_t c = 0; c < ids.size() && c < more.size(); ++c) {
    for (int k = 1; k < 64; ++k) {
      for (int i = 0; i < more[c]; ++i) {
        out.insert(out.end(), {0xFF, 0xDA, 0x00, 8, 1, std::uint8_t(ids[c]), 0x03, std::uint8_t(k),
                               std::uint8_t(k), 0x00});
      }
    }
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace hostile

#endif
