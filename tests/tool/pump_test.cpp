// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pump.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Hands out `bytes` in blocks of `block` bytes.
class BlockSource {
 public:
  BlockSource(const Bytes& bytes, std::size_t block) : bytes_(bytes), block_(block) {}
  const std::uint8_t* next(std::uint32_t& len) {
    const std::size_t at = at_;
    len = std::uint32_t(std::min(block_, bytes_.size() - at));
    at_ += len;
    return bytes_.data() + at;
  }
  static bool failed() { return false; }

 private:
  const Bytes& bytes_;
  std::size_t block_;
  std::size_t at_ = 0;
};

// Takes up to `room` bytes, then refuses.
class LimitedSink {
 public:
  explicit LimitedSink(std::size_t room = SIZE_MAX) : room_(room) {}
  bool put(std::uint8_t byte) {
    if (bytes.size() == room_) {
      return false;
    }
    bytes.push_back(byte);
    return true;
  }
  static bool flush() { return true; }
  std::uint64_t written() const { return bytes.size(); }
  Bytes bytes;

 private:
  std::size_t room_;
};

// Text-like runs, repeats and noise, so that both codes and every match
// length occur, and far more output than one block.
Bytes mixed_input() {
  std::mt19937 rng(11);
  Bytes b;
  while (b.size() < 300000) {
    switch (rng() % 3) {
      case 0:
        for (const char c : std::string("glyph width 0x1f, ")) {
          b.push_back(std::uint8_t(c));
        }
        break;
      case 1:
        b.insert(b.end(), 1 + rng() % 40, std::uint8_t(rng()));
        break;
      default:
        for (int i = 0; i < 20; ++i) {
          b.push_back(std::uint8_t(rng()));
        }
    }
  }
  return b;
}

template <CodecStep Fn>
PumpResult through_loop(const Bytes& in, std::size_t block, LimitedSink& sink) {
  CodecState state{};
  BlockSource source(in, block);
  return pump_step<Fn>(state, source, sink);
}

PumpResult through_pointer(CodecStep step, const Bytes& in, std::size_t block, LimitedSink& sink) {
  CodecState state{};
  BlockSource source(in, block);
  return pump(step, state, source, sink);
}

TEST(Pump, GivesTheSameStreamAndTotalsAtEveryBlockSizeAndEitherWayOfCalling) {
  const Bytes input = mixed_input();
  LimitedSink reference;
  ASSERT_EQ(through_pointer(encode_step, input, 1, reference).error, PumpError::none);
  const Bytes& packed = reference.bytes;
  ASSERT_LT(packed.size(), input.size());
  // 1 folds the counter at every input byte; the whole input in one block
  // lets it run across the whole stream.
  for (const std::size_t block :
       {std::size_t(1), std::size_t(7), std::size_t(65536), input.size()}) {
    SCOPED_TRACE(block);
    LimitedSink encoded;
    const PumpResult e = through_loop<encode_step>(input, block, encoded);
    EXPECT_EQ(e.error, PumpError::none);
    EXPECT_EQ(e.total, packed.size());
    EXPECT_EQ(encoded.bytes, packed);

    LimitedSink decoded;
    const PumpResult d = through_loop<decode_step>(packed, block, decoded);
    EXPECT_EQ(d.error, PumpError::none);
    EXPECT_EQ(d.total, input.size());
    EXPECT_EQ(decoded.bytes, input);

    LimitedSink by_pointer;
    const PumpResult p = through_pointer(decode_step, packed, block, by_pointer);
    EXPECT_EQ(p.total, input.size());
    EXPECT_EQ(by_pointer.bytes, input);
  }
}

// A block longer than a piece goes to the step a piece at a time, so that
// the step's counter is folded before it can overflow; pieces are made
// small here to show that the cut changes neither stream nor totals.
TEST(Pump, CutsLongBlocksIntoPiecesWithoutChangingTheStream) {
  const Bytes input = mixed_input();
  LimitedSink reference;
  ASSERT_EQ(through_pointer(encode_step, input, input.size(), reference).error, PumpError::none);
  for (const std::uint32_t piece : {1u, 5u, 4096u}) {
    SCOPED_TRACE(piece);
    CodecState state{};
    BlockSource source(input, input.size());
    LimitedSink encoded;
    const PumpResult e = pump(encode_step, state, source, encoded, piece);
    EXPECT_EQ(e.total, reference.bytes.size());
    EXPECT_EQ(encoded.bytes, reference.bytes);

    state = CodecState{};
    BlockSource packed(reference.bytes, 1000);
    LimitedSink decoded;
    const PumpResult d = pump(decode_step, state, packed, decoded, piece);
    EXPECT_EQ(d.total, input.size());
    EXPECT_EQ(decoded.bytes, input);
  }
}

TEST(Pump, HandsOverTheByteTheEncoderHoldsAtTheEnd) {
  LimitedSink sink;
  const PumpResult r = through_loop<encode_step>(Bytes{'a'}, 1, sink);
  EXPECT_EQ(r.error, PumpError::none);
  EXPECT_EQ(r.total, 2u);
  EXPECT_EQ(sink.bytes, (Bytes{0xC2, 0x00}));
}

TEST(Pump, StopsAtTheFirstRefusedByteAndCountsItAsProduced) {
  const Bytes input = mixed_input();
  LimitedSink full;
  ASSERT_EQ(through_pointer(encode_step, input, 65536, full).error, PumpError::none);
  for (const std::size_t room : {std::size_t(0), std::size_t(1000), std::size_t(100000)}) {
    SCOPED_TRACE(room);
    LimitedSink encoded(room);
    const PumpResult e = through_loop<encode_step>(input, 65536, encoded);
    EXPECT_EQ(e.error, PumpError::write);
    EXPECT_EQ(e.total, room + 1);
    EXPECT_EQ(encoded.bytes, Bytes(full.bytes.begin(), full.bytes.begin() + std::ptrdiff_t(room)));

    LimitedSink decoded(room);
    const PumpResult d = through_loop<decode_step>(full.bytes, 65536, decoded);
    EXPECT_EQ(d.error, PumpError::write);
    EXPECT_EQ(d.total, room + 1);
    EXPECT_EQ(decoded.bytes, Bytes(input.begin(), input.begin() + std::ptrdiff_t(room)));
  }
}

}  // namespace
