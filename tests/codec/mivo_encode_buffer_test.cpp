// SPDX-License-Identifier: MIT
// mivo_encode_buffer and mivo_encode_buffer_best.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "decoder.h"
#include "drive.h"
#include "encoder.h"
#include "samples.h"
#include "vectors.h"

namespace {
// Holds the resumable call of every encoder in kEncoders against the stream its own step writes,
// which must come out byte for byte however input and output are cut up. The step's stream also
// sets the capacities, so the output buffer can be roomy, exact or a single byte. Empty input is
// checked apart, for the resumable and the one-shot call.
TEST(EncodeBuffer, ResumableMatchesTheStepsForAnySplitAndCapacity) {
  std::mt19937 rng(29);
  for (int trial = 0; trial < 60; ++trial) {
    // The first 30 trials take each length from 0 to 29; later ones reach 65536.
    const std::size_t n = trial < 30 ? std::size_t(trial) : rng() % 65537;
    const Bytes input = mixed_data(rng, n);
    for (const Encoder& e : kEncoders) {
      const Bytes expected = encode(input, whole(), e.step);
      const std::uint32_t size = std::uint32_t(expected.size());
      struct Way {
        const char* name;
        Sizes piece;
        Sizes cap;
      };
      // The added 1 keeps piece and capacity above zero for empty input and leaves a spare byte
      // otherwise. Exact room has none, so the stream's last byte fills the buffer.
      const Way ways[] = {
          {"whole, room for all", fixed_size(std::uint32_t(n) + 1), fixed_size(size + 1)},
          {"whole, one byte out", fixed_size(std::uint32_t(n) + 1), fixed_size(1)},
          {"byte by byte, room for all", fixed_size(1), fixed_size(size + 1)},
          {"byte by byte, one byte out", fixed_size(1), fixed_size(1)},
          {"small pieces", random_split(rng(), 40), random_split(rng(), 40)},
          {"large pieces", random_split(rng(), 70000), random_split(rng(), 20000)},
          {"exact room", random_split(rng(), 1000), fixed_size(size == 0 ? 1 : size)},
      };
      for (const Way& way : ways) {
        const ProtocolRun r = run_buffer(e.resumable, input, way.piece, way.cap);
        ASSERT_EQ(to_hex(r.output), to_hex(expected)) << e.name << " " << n << " " << way.name;
      }
    }
  }
}

TEST(EncodeBuffer, EmptyInputIsDoneAtOnceWithNothingWritten) {
  for (const Encoder& e : kEncoders) {
    CodecState state{};
    std::uint8_t out = kPoison;
    std::uint32_t written = 7;
    // There is room for a byte, so the untouched poison shows that nothing was stored.
    EXPECT_EQ(e.resumable(&state, &out, 1, nullptr, 0, &written), CODEC_DONE) << e.name;
    EXPECT_EQ(written, 0u) << e.name;
    EXPECT_EQ(out, kPoison) << e.name;
    EXPECT_EQ(e.one_shot(nullptr, 0, nullptr, 0), 0u) << e.name;
  }
}

}  // namespace
