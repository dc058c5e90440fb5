/* SPDX-License-Identifier: MIT */
// What the tests of the pieced calls share: a reader of the stream format
// written apart from the decoder, which also tells where each code goes and
// how many bits the stream used, and the check of a pieced stream's two
// rules against it.
#ifndef MIVO_TESTS_PIECES_H
#define MIVO_TESTS_PIECES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "protocol.h"

using PiecesCall = std::uint32_t (*)(const std::uint8_t*, std::uint32_t, std::uint32_t,
                                     std::uint8_t*, std::uint32_t, std::uint32_t*);
using WholeCall = std::uint32_t (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*,
                                    std::uint32_t);

// One code as the stream holds it: a literal (distance 0) or a match.
struct Code {
  unsigned distance;
  unsigned length;
  bool operator==(const Code& o) const { return distance == o.distance && length == o.length; }
};

// A stream read code by code, as the format says: bit 0 of a code tells a
// match (8 bits: distance - 1 in bits 1-4, length - 1 in bits 5-7) from a
// literal (9 bits, the byte in bits 1-8); the stream ends where the bits
// left cannot hold the code they begin.
struct Reading {
  Bytes bytes;
  std::vector<Code> codes;
  // The bits the codes take, and whether a match copied from before the
  // first byte.
  std::uint64_t bits = 0;
  bool reaches_before_start = false;
};

inline Reading read_stream(const std::uint8_t* stream, std::size_t size) {
  Reading r;
  const std::uint64_t total = 8 * std::uint64_t(size);
  const auto bit = [&](std::uint64_t at) { return (stream[at / 8] >> (at % 8)) & 1u; };
  const auto field = [&](std::uint64_t at, int width) {
    unsigned v = 0;
    for (int i = 0; i < width; ++i) {
      v |= bit(at + std::uint64_t(i)) << i;
    }
    return v;
  };
  for (;;) {
    if (r.bits + 8 <= total && bit(r.bits) == 1) {
      const unsigned distance = field(r.bits + 1, 4) + 1;
      const unsigned length = field(r.bits + 5, 3) + 1;
      for (unsigned i = 0; i < length; ++i) {
        if (distance > r.bytes.size()) {
          r.reaches_before_start = true;
          r.bytes.push_back(0);
        } else {
          r.bytes.push_back(r.bytes[r.bytes.size() - distance]);
        }
      }
      r.codes.push_back({distance, length});
      r.bits += 8;
    } else if (r.bits + 9 <= total && bit(r.bits) == 0) {
      r.bytes.push_back(std::uint8_t(field(r.bits + 1, 8)));
      r.codes.push_back({0, 1});
      r.bits += 9;
    } else {
      return r;
    }
  }
}

// A pieced stream as a call writes it, with its offsets.
struct Pieced {
  Bytes stream;
  std::vector<std::uint32_t> offsets;
};

inline Pieced pieced(PiecesCall call, const Bytes& input, std::uint32_t piece) {
  const auto n = std::uint32_t(input.size());
  Pieced p;
  p.offsets.assign(MIVO_PIECES(n, piece) + 1, 0xDEADBEEFu);
  p.stream.resize(call(input.data(), n, piece, nullptr, 0, nullptr));
  EXPECT_EQ(call(input.data(), n, piece, p.stream.data(), std::uint32_t(p.stream.size()),
                 p.offsets.data()),
            p.stream.size());
  return p;
}

// The two rules and the offsets: the stream decodes whole to the input,
// by the decoder and by read_stream; piece k, bytes offsets[k] to
// offsets[k + 1], decodes alone to input bytes k * piece on, with no match
// before its start; each piece but the last uses every bit of its bytes;
// the last is `whole`'s stream of its bytes.
inline testing::AssertionResult keeps_the_rules(const Pieced& p, const Bytes& input,
                                                std::uint32_t piece, WholeCall whole) {
  const std::size_t pieces = input.empty() ? 0 : (input.size() + piece - 1) / piece;
  if (p.offsets.size() != pieces + 1 || p.offsets[0] != 0 || p.offsets.back() != p.stream.size()) {
    return testing::AssertionFailure() << "offsets do not run from 0 to the stream's size";
  }
  Bytes out(input.size());
  if (mivo_decode(p.stream.data(), std::uint32_t(p.stream.size()), out.data(),
                  std::uint32_t(out.size())) != input.size() ||
      out != input || read_stream(p.stream.data(), p.stream.size()).bytes != input) {
    return testing::AssertionFailure() << "the whole stream does not decode to the input";
  }
  for (std::size_t k = 0; k < pieces; ++k) {
    if (p.offsets[k + 1] < p.offsets[k]) {
      return testing::AssertionFailure() << "offset " << k + 1 << " goes back";
    }
    const std::size_t from = k * piece;
    const std::size_t len = input.size() - from < piece ? input.size() - from : piece;
    const Bytes expected(input.begin() + std::ptrdiff_t(from),
                         input.begin() + std::ptrdiff_t(from + len));
    // Each piece in a buffer of its own size, so a read past it shows.
    const Bytes alone(p.stream.begin() + p.offsets[k], p.stream.begin() + p.offsets[k + 1]);
    Bytes made(len);
    const std::uint32_t got =
        mivo_decode(alone.data(), std::uint32_t(alone.size()), made.data(), std::uint32_t(len));
    const Reading r = read_stream(alone.data(), alone.size());
    if (got != len || made != expected || r.bytes != expected) {
      return testing::AssertionFailure() << "piece " << k << " does not decode alone";
    }
    if (r.reaches_before_start) {
      return testing::AssertionFailure() << "piece " << k << " reaches before its start";
    }
    if (k + 1 < pieces && r.bits != 8 * alone.size()) {
      return testing::AssertionFailure() << "piece " << k << " ends " << 8 * alone.size() - r.bits
                                         << " bits before its last byte's end";
    }
    if (k + 1 == pieces) {
      Bytes last(whole(expected.data(), std::uint32_t(len), nullptr, 0));
      whole(expected.data(), std::uint32_t(len), last.data(), std::uint32_t(last.size()));
      if (last != alone) {
        return testing::AssertionFailure() << "the last piece is not the one-shot call's stream";
      }
    }
  }
  return testing::AssertionSuccess();
}

#endif
