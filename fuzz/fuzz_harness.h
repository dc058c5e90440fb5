/* SPDX-License-Identifier: MIT */
// What the fuzz targets share: how an input picks the split of its payload
// into buffers for the protocol driver (tests/codec/protocol.h, whose
// broken rules throw and so stop the fuzzer), a plain reading of the
// stream format to compare against, and checks that stay armed in every
// build type.
#ifndef MIVO_FUZZ_HARNESS_H
#define MIVO_FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "codec_state.h"
#include "protocol.h"

[[noreturn]] inline void fuzz_fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

// Unlike assert, survives NDEBUG: the fuzzers are built optimised and must
// still stop at the first wrong answer.
#define FUZZ_CHECK(cond) ((cond) ? void(0) : fuzz_fail(#cond, __FILE__, __LINE__))

// A fuzz input is a split followed by the payload. The low three bits of
// byte 0 give k, the number of size bytes after it; size byte s stands for
// a buffer of s + 1 bytes, and the sizes repeat until the payload is used
// up. With k = 0 the payload goes in as one buffer. Every byte string is a
// valid input, so no run is wasted on a rejected one.
struct FuzzInput {
  // Buffer sizes in turn; empty for one buffer.
  std::vector<std::uint32_t> sizes;
  Bytes payload;
};

inline FuzzInput parse_input(const std::uint8_t* data, std::size_t n) {
  FuzzInput f;
  if (n == 0) {
    return f;
  }
  std::size_t k = data[0] & 7;
  k = k < n - 1 ? k : n - 1;
  for (std::size_t i = 0; i < k; ++i) {
    f.sizes.push_back(std::uint32_t(data[1 + i]) + 1);
  }
  f.payload.assign(data + 1 + k, data + n);
  return f;
}

// The sizes of a fuzz input as the protocol driver takes them: one buffer
// for none, else the sizes in turn.
inline Sizes split_of(const std::vector<std::uint32_t>& sizes) {
  return sizes.empty() ? whole() : cycle(sizes);
}

// The stream format read the plain way: the whole stream at once into a
// growing output, with no 16-byte history and no resumable state.
struct PlainReading {
  Bytes plain;
  // Bits taken by whole codes; the rest are trailing bits.
  std::size_t code_bits = 0;
  // Some match reaches further back than the output so far, which no
  // encoder writes.
  bool reaches_before_start = false;
  // Some match is longer than its distance, which only the best encoder
  // writes.
  bool runs_into_itself = false;
};

inline PlainReading read_plainly(const Bytes& stream) {
  PlainReading r;
  const std::size_t total = 8 * stream.size();
  const auto field = [&](std::size_t at, int width) {
    unsigned v = 0;
    for (int j = 0; j < width; ++j) {
      v |= unsigned((stream[(at + j) / 8] >> ((at + j) % 8)) & 1) << j;
    }
    return v;
  };
  std::size_t at = 0;
  for (;;) {
    if (at < total && field(at, 1) == 1 && total - at >= 8) {
      const std::size_t distance = field(at + 1, 4) + 1;
      const std::size_t length = field(at + 5, 3) + 1;
      r.reaches_before_start = r.reaches_before_start || distance > r.plain.size();
      r.runs_into_itself = r.runs_into_itself || length > distance;
      for (std::size_t i = 0; i < length; ++i) {
        const std::size_t have = r.plain.size();
        r.plain.push_back(have >= distance ? r.plain[have - distance] : 0);
      }
      at += 8;
    } else if (at < total && field(at, 1) == 0 && total - at >= 9) {
      r.plain.push_back(std::uint8_t(field(at + 1, 8)));
      at += 9;
    } else {
      break;
    }
  }
  r.code_bits = at;
  return r;
}

#endif
