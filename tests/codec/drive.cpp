// SPDX-License-Identifier: MIT
#include "drive.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "decoder.h"
#include "encoder.h"
#include "vectors.h"

// Drives the codec steps through run_step and builds streams for them to be checked against:
// pack_codes turns code words into bits through BitPacker, and the hex helpers convert between
// bytes and spaced text.
Bytes encode(const Bytes& input, const Sizes& split, CodecStep step) {
  return run_step(step, input, split).output;
}

Bytes decode(const Bytes& stream, const Sizes& split, CodecStep step) {
  return run_step(step, stream, split).output;
}

void BitPacker::put(std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    // A zero byte is appended only once the last one is full, so OR suffices and unused high bits
    // stay 0. The literal 'a' is 0x61 << 1 = 0xC2 in 9 bits, giving C2 00.
    if (bits_ % 8 == 0) {
      bytes_.push_back(0);
    }
    bytes_.back() = std::uint8_t(bytes_.back() | (((value >> i) & 1) << (bits_ % 8)));
    ++bits_;
  }
}

Bytes pack_codes(const char* codes, const std::string& plain) {
  BitPacker packer;
  std::istringstream words(codes);
  std::string word;
  std::size_t pos = 0;
  while (words >> word) {
    if (word == "L") {
      // at() throws std::out_of_range when a literal falls past the end of plain.
      packer.literal(std::uint8_t(plain.at(pos++)));
    } else {
      int distance = 0;
      int length = 0;
      if (std::sscanf(word.c_str(), "M%d,%d", &distance, &length) != 2) {
        throw std::invalid_argument("not a code: " + word);
      }
      packer.match(distance, length);
      // A match only advances the position; its bytes are not compared with plain.
      pos += std::size_t(length);
    }
  }
  if (pos != plain.size()) {
    throw std::invalid_argument("codes do not cover the plain bytes");
  }
  return packer.bytes();
}

Bytes vector_stream(const StreamVector& v) {
  return v.stream != nullptr ? from_hex(v.stream) : pack_codes(v.codes, v.plain);
}

Bytes to_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes from_hex(const char* hex) {
  Bytes b;
  for (const char* p = hex; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    b.push_back(std::uint8_t(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
    p += 2;
  }
  return b;
}

std::string to_hex(const Bytes& bytes) {
  std::string s;
  // Holds a space, two digits and the terminator.
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, s.empty() ? "%02x" : " %02x", b);
    s += buf;
  }
  return s;
}
