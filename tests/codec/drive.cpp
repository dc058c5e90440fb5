// SPDX-License-Identifier: MIT
#include "drive.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "decoder.h"
#include "encoder.h"
#include "vectors.h"

// Runs a codec step function over a whole input in pieces, and converts between code words, hex
// text and bytes so that results can be compared. A Splitter picks each piece's size, drive feeds
// the pieces and gathers output, and encode and decode keep only its bytes. Copies of one random
// splitter share an engine, so a later run continues its sequence. Sizes are drawn from 1 up,
// because a zero length means end of input.
Splitter random_split(std::uint32_t seed, std::uint32_t largest) {
  auto rng = std::make_shared<std::mt19937>(seed);
  return [rng, largest](std::size_t left) {
    const std::uint32_t n = std::uniform_int_distribution<std::uint32_t>(1, largest)(*rng);
    return std::uint32_t(n < left ? n : left);
  };
}

Drive drive(CodecStep step, const Bytes& input, const Splitter& split) {
  Drive d;
  CodecState state{};
  std::uint8_t out = 0;
  std::size_t pos = 0;
  std::uint32_t len = input.empty() ? 0 : split(input.size());
  // A stream of n input bytes cannot take more than a bounded number of
  // steps; a loop beyond that is a fault, not a slow test.
  const std::int64_t limit = 64 * std::int64_t(input.size()) + 1024;
  for (std::int64_t calls = 0;; ++calls) {
    if (calls > limit) {
      throw std::runtime_error("step does not finish");
    }
    std::int32_t count = 0;
    const CodecResult r = step(&state, &out, input.data() + pos, len, &count);
    d.counted += count;
    if (r == CODEC_OUTPUT_FULL) {
      ++d.full_returns;
      d.output.push_back(out);
    } else if (r == CODEC_NEED_INPUT) {
      // Only here does the input advance; after CODEC_OUTPUT_FULL the same piece is offered again,
      // with the position inside it left to the state.
      pos += len;
      const std::size_t left = input.size() - pos;
      len = left == 0 ? 0 : split(left);
    } else {
      // A byte counted but never returned as full is still in out. Encoding one 9-bit literal
      // counts 2 bytes and hands over 1, so 1 is held and appended here.
      d.held_at_done = int(d.counted - std::int64_t(d.output.size()));
      if (d.held_at_done > 0) {
        d.output.push_back(out);
      }
      return d;
    }
  }
}

Bytes encode(const Bytes& input, const Splitter& split, CodecStep step) {
  return drive(step, input, split).output;
}

Bytes decode(const Bytes& stream, const Splitter& split, CodecStep step) {
  return drive(step, stream, split).output;
}

void BitPacker::put(std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    // Bits fill each byte from the lowest up: put(0xC2, 9) on an empty packer gives C2 00, the
    // ninth bit opening the second byte.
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
      packer.literal(std::uint8_t(plain.at(pos++)));
    } else {
      int distance = 0;
      int length = 0;
      if (std::sscanf(word.c_str(), "M%d,%d", &distance, &length) != 2) {
        throw std::invalid_argument("not a code: " + word);
      }
      packer.match(distance, length);
      // A match consumes plain bytes without comparing them: "L M1,3" over "aaaa" moves pos to 1,
      // then 4.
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
    // Digits must come in whole pairs, with spaces only between pairs.
    b.push_back(std::uint8_t(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
    p += 2;
  }
  return b;
}

std::string to_hex(const Bytes& bytes) {
  std::string s;
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, s.empty() ? "%02x" : " %02x", b);
    s += buf;
  }
  return s;
}
