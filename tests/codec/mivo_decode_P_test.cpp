// SPDX-License-Identifier: MIT
// mivo_decode_P: mivo_decode's bytes and return for every stream and every
// capacity. The host reads program memory as memory, so the build with the
// one loop runs here the loop that AVR runs over flash, with plain reads
// in place of LPM; the counts on the ATmega328P check it over flash.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

#include "decoder.h"
#include "drive.h"
#include "samples.h"
#include "vectors.h"

namespace {

// mivo_decode_P of `stream` with room for `cap` bytes, against
// mivo_decode: the same return, the same stored bytes, and nothing stored
// beyond `cap`.
void expect_as_mivo_decode(const Bytes& stream, std::uint32_t cap, const char* what) {
  // The stream in a block of its exact size, for the address sanitizer.
  const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[stream.size() + 1]);
  std::copy(stream.begin(), stream.end(), in.get());
  const std::uint8_t* const at = stream.empty() ? nullptr : in.get();
  const std::uint32_t len = std::uint32_t(stream.size());
  Bytes want(cap + 16, kPoison);
  Bytes got(cap + 16, kPoison);
  const std::uint32_t n = mivo_decode(at, len, cap == 0 ? nullptr : want.data(), cap);
  EXPECT_EQ(mivo_decode_P(at, len, cap == 0 ? nullptr : got.data(), cap), n)
      << what << " capacity " << cap;
  EXPECT_EQ(to_hex(got), to_hex(want)) << what << " capacity " << cap;
}

TEST(MivoDecodeP, GivesMivoDecodesBytesForEveryKnownStreamAndCapacity) {
  for (const StreamVector& v : kStreamVectors) {
    const Bytes stream = vector_stream(v);
    const std::uint32_t size = std::uint32_t(decode(stream).size());
    for (std::uint32_t cap = 0; cap <= size + 2; ++cap) {
      expect_as_mivo_decode(stream, cap, v.name);
    }
  }
}

// Encoded data, random bit strings (matches reaching before the start and
// streams ending in too few bits among them), whole and into short buffers.
TEST(MivoDecodeP, GivesMivoDecodesBytesForEncodedAndRandomStreams) {
  std::mt19937 rng(41);
  for (int trial = 0; trial < 80; ++trial) {
    const std::size_t n = trial < 30 ? std::size_t(trial) : rng() % 20000;
    const Bytes stream = trial % 2 == 0 ? encode(compressible(rng, n)) : random_stream(rng, n / 4);
    const std::uint32_t size = std::uint32_t(decode(stream).size());
    for (const std::uint32_t cap : {size, size / 2, std::uint32_t(rng() % (size + 1)), size + 9}) {
      expect_as_mivo_decode(stream, cap, "trial");
    }
  }
}

TEST(MivoDecodeP, TooLongStreamWritesNothing) {
  const std::uint8_t in[1] = {0xFF};
  std::uint8_t out[4] = {kPoison, kPoison, kPoison, kPoison};
  EXPECT_EQ(mivo_decode_P(in, MIVO_DECODE_MAX_INPUT + 1, out, sizeof out), MIVO_DECODE_TOO_LONG);
  EXPECT_EQ(out[0], kPoison);
}

}  // namespace
