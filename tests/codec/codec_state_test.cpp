// SPDX-License-Identifier: MIT
// The record as every resumable call keeps it (codec_state.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>

#include "decoder.h"
#include "encoder.h"
#include "protocol.h"

static_assert(std::is_trivial<CodecState>::value, "zeroing must be enough");
static_assert(sizeof(CodecState) == 52, "the record packs tightly");

namespace {

// Every call that keeps a record: the steps, and the buffer calls.
struct Resumable {
  const char* name;
  CodecStep step;
  BufferCall buffer;
};

const Resumable kResumable[] = {
    {"decode_step", decode_step, nullptr},
    {"encode_step", encode_step, nullptr},
    {"mivo_encode_step_best", mivo_encode_step_best, nullptr},
    {"mivo_decode_buffer", nullptr, mivo_decode_buffer},
    {"mivo_encode_buffer", nullptr, mivo_encode_buffer},
    {"mivo_encode_buffer_best", nullptr, mivo_encode_buffer_best},
};

// A record of arbitrary bytes, as firmware may hand over one it never
// zeroed or a stray store hit: no call may reach outside the record and
// the buffers (heap blocks the protocol driver guards), and a stream driven
// from it still ends, having made a bounded amount of output.
TEST(Record, OfArbitraryBytesKeepsEveryCallInsideItsBuffersAndEnds) {
  std::mt19937 rng(13);
  for (int trial = 0; trial < 12000; ++trial) {
    const Resumable& call = kResumable[std::size_t(trial) % std::size(kResumable)];
    CodecState state;
    auto* raw = reinterpret_cast<unsigned char*>(&state);
    for (std::size_t i = 0; i < sizeof(CodecState); ++i) {
      raw[i] = static_cast<unsigned char>(rng());
    }
    if (trial % 3 == 0) {
      // Small values, which reach more of the paths than wild ones, and
      // offsets into the caller's buffers within reach.
      state.in_pos %= 40;
      state.out_pos %= 2;
      state.mark %= 9;
      state.filled %= 25;
      state.code_len %= 17;
    }
    Bytes input(rng() % 200);
    for (auto& b : input) {
      b = std::uint8_t(trial % 2 == 0 ? rng() : 'a' + rng() % 3);
    }
    const Sizes split = random_split(rng(), 1 + rng() % 9);
    const ProtocolRun run = call.step != nullptr ? run_step(call.step, input, split, &state)
                                                 : run_buffer(call.buffer, input, split,
                                                              random_split(rng(), 20), &state);
    // Whatever the record held: at most a match's and a code word's worth
    // more than a zeroed record makes of this input.
    ASSERT_LE(run.output.size(), 300 + 8 * input.size()) << call.name << " trial " << trial;
  }
}

}  // namespace
