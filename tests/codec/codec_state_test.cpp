// SPDX-License-Identifier: MIT
// The record as every resumable call keeps it (codec_state.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>

#include "decoder.h"
#include "drive.h"
#include "encoder.h"
#include "protocol.h"
#include "samples.h"
#include "vectors.h"

static_assert(std::is_trivial<CodecState>::value, "zeroing must be enough");
static_assert(sizeof(CodecState) == 52, "the record packs tightly");

namespace {

// Every call that keeps a record: the steps, and the buffer calls.
struct Resumable {
  const char* name;
  CodecStep step;
  mivo_buffer_call buffer;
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

TEST(KnownStreams, CodesPackToTheQuotedBytes) {
  for (const StreamVector& v : kStreamVectors) {
    if (v.codes != nullptr && v.stream != nullptr) {
      EXPECT_EQ(to_hex(pack_codes(v.codes, v.plain)), to_hex(from_hex(v.stream))) << v.name;
    }
  }
}

TEST(Codec, StreamDoesNotDependOnHowInputIsSplit) {
  std::uint32_t seed = 1;
  for (const Bytes& input : sample_inputs()) {
    for (const CodecStep encoder : {encode_step, mivo_encode_step_best}) {
      const ProtocolRun whole_run = run_step(encoder, input, whole());
      for (const Sizes& split : {bytewise(), random_split(seed++, 7), random_split(seed++, 5000)}) {
        const ProtocolRun encoded = run_step(encoder, input, split);
        ASSERT_EQ(encoded.output, whole_run.output) << "input of " << input.size();
        const ProtocolRun decoded = run_step(decode_step, whole_run.output, split);
        ASSERT_EQ(decoded.output, input) << "input of " << input.size();
      }
    }
  }
}

TEST(Codec, CountersAddUpAndOnlyTheEncoderHoldsAByteAtDone) {
  for (const Bytes& input : sample_inputs()) {
    for (const CodecStep encoder : {encode_step, mivo_encode_step_best}) {
      const ProtocolRun encoded = run_step(encoder, input, bytewise());
      EXPECT_EQ(encoded.counted, std::int64_t(encoded.output.size()));
      EXPECT_EQ(encoded.held_at_done, input.empty() ? 0 : 1);
      EXPECT_EQ(encoded.full_returns + encoded.held_at_done, encoded.counted);
      EXPECT_LE(encoded.output.size(), (9 * input.size() + 7) / 8);

      const ProtocolRun decoded = run_step(decode_step, encoded.output, bytewise());
      EXPECT_EQ(decoded.counted, std::int64_t(input.size()));
      EXPECT_EQ(decoded.held_at_done, 0);
      EXPECT_EQ(decoded.full_returns, decoded.counted);
    }
  }
}

// Each call depends only on the record and the input: a caller that hands
// over a fresh or a poisoned output byte on every call gets the same
// results, counts and bytes as one that keeps a single byte for the whole
// stream, whatever the split.
TEST(Steps, AnswerTheSameWhateverTheOutputByteHeld) {
  std::mt19937 rng(17);
  const std::array<CodecStep, 3> steps = {encode_step, mivo_encode_step_best, decode_step};
  for (int trial = 0; trial < 3000; ++trial) {
    const int which = trial % 3;
    const Bytes input = which == 2 ? random_bytes(rng, rng() % 300, 256 - 'a')
                                   : random_bytes(rng, rng() % 300, 1 + trial % 4);
    const Sizes split = random_split(std::uint32_t(trial), 1 + trial % 9);
    CodecState kept{};
    CodecState fresh{};
    std::uint8_t out_kept = 0;
    std::size_t pos = 0;
    std::uint32_t len = input.empty() ? 0 : split(input.size());
    for (int calls = 0;; ++calls) {
      ASSERT_LT(calls, 100000);
      // Zero on even calls, a random byte on odd ones.
      std::uint8_t out_fresh = calls % 2 == 0 ? 0 : std::uint8_t(rng());
      std::int32_t count_kept = 0;
      std::int32_t count_fresh = 0;
      const CodecResult r =
          steps.at(std::size_t(which))(&kept, &out_kept, input.data() + pos, len, &count_kept);
      const CodecResult r_fresh =
          steps.at(std::size_t(which))(&fresh, &out_fresh, input.data() + pos, len, &count_fresh);
      ASSERT_EQ(r, r_fresh) << "trial " << trial << " call " << calls;
      ASSERT_EQ(count_kept, count_fresh) << "trial " << trial << " call " << calls;
      if (r == CODEC_OUTPUT_FULL || (r == CODEC_DONE && which != 2 && !input.empty())) {
        ASSERT_EQ(out_kept, out_fresh) << "trial " << trial << " call " << calls;
      }
      if (r == CODEC_DONE) {
        break;
      }
      if (r == CODEC_NEED_INPUT) {
        pos += len;
        const std::size_t left = input.size() - pos;
        len = left == 0 ? 0 : split(left);
      }
    }
  }
}

}  // namespace

// The counter is added to in unsigned arithmetic by every step: a caller
// that lets it run past INT32_MAX sees it wrap to INT32_MIN and count on
// from there, never an overflow (which the sanitizer build would stop).
TEST(Counter, PastInt32MaxWrapsToInt32MinInEveryStep) {
  const Bytes plain = to_bytes("abcabcabcabcabcabc and some more text to count");
  const Bytes stream = encode(plain);
  const struct {
    const char* name;
    CodecStep step;
    const Bytes& input;
  } steps[] = {
      {"decode_step", decode_step, stream},
      {"encode_step", encode_step, plain},
      {"mivo_encode_step_best", mivo_encode_step_best, plain},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    CodecState state = {};
    std::int32_t counter = INT32_MAX;
    std::uint32_t produced = 0;
    std::uint8_t out = 0;
    CodecResult r = CODEC_NEED_INPUT;
    bool ended = false;
    // The whole input in one piece, then its end; taken bytes counted here
    // as the protocol defines them.
    for (int calls = 0; r != CODEC_DONE && calls < 10000; ++calls) {
      const std::uint8_t* const in = ended ? nullptr : s.input.data();
      const std::uint32_t len = ended ? 0 : std::uint32_t(s.input.size());
      r = s.step(&state, &out, in, len, &counter);
      if (r == CODEC_OUTPUT_FULL) {
        ++produced;
      } else if (r == CODEC_NEED_INPUT) {
        ended = true;
      }
    }
    ASSERT_EQ(r, CODEC_DONE);
    ASSERT_GT(produced, 1u);
    // The encoders count the byte they hold at CODEC_DONE as well.
    const std::uint32_t counted = std::uint32_t(counter) - std::uint32_t(INT32_MAX);
    EXPECT_EQ(counted, produced + (s.step == decode_step ? 0u : 1u));
    EXPECT_LT(counter, 0) << "did not wrap";
  }
}
