// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "drive.h"
#include "pump.h"

namespace {

// Hands out `bytes` in blocks of `block` bytes; fails once `fail_after`
// blocks were given, when set.
class BlockSource {
 public:
  // Keeps a reference to `bytes`, so the caller's buffer must outlive the source. The default of
  // -1 means no failure.
  BlockSource(const Bytes& bytes, std::size_t block, int fail_after = -1)
      : bytes_(bytes), block_(block), fail_after_(fail_after) {}
  const std::uint8_t* next(std::uint32_t& len) {
    // Failure and the end of the data both give a length of 0, so only failed() tells them apart.
    // With `fail_after` 3, the fourth call is the one that comes back empty.
    if (fail_after_ >= 0 && blocks_ == fail_after_) {
      len = 0;
      return bytes_.data();
    }
    ++blocks_;
    const std::size_t at = at_;
    // At the end the remainder is 0, so every later call gives a length of 0 and the position
    // stays at the size.
    len = std::uint32_t(std::min(block_, bytes_.size() - at));
    at_ += len;
    return bytes_.data() + at;
  }
  // Already true once the last allowed block is out, before the empty call that follows it.
  bool failed() const { return fail_after_ >= 0 && blocks_ == fail_after_; }

 private:
  const Bytes& bytes_;
  std::size_t block_;
  int fail_after_;
  int blocks_ = 0;
  std::size_t at_ = 0;
};

// Gives room for `cap` bytes at a time, and takes up to `room` bytes in
// all, then refuses.
class LimitedSink {
 public:
  explicit LimitedSink(std::uint32_t cap, std::size_t room = SIZE_MAX) : cap_(cap), room_(room) {}
  std::uint8_t* room(std::uint32_t& cap) {
    cap = cap_;
    // Refilled each time, so a byte that is counted but never written shows as 0xA5 rather than as
    // a leftover of the round before.
    buffer_.assign(cap_, 0xA5);
    return buffer_.data();
  }
  bool take(std::uint32_t n) {
    // A write is refused whole, never cut to fit, so `bytes` holds complete writes only.
    if (bytes.size() + n > room_) {
      return false;
    }
    // `n` must not exceed the room last given, as the range is taken from that buffer.
    bytes.insert(bytes.end(), buffer_.begin(), buffer_.begin() + n);
    return true;
  }
  Bytes bytes;

 private:
  std::uint32_t cap_;
  std::size_t room_;
  Bytes buffer_;
};

// Text-like runs, repeats and noise, so that both codes and every match
// length occur, and far more output than one block.
Bytes mixed_input() {
  // The fixed seed gives the generator the same sequence in every run.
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
        // The two draws may be evaluated in either order, so the input can differ between
        // compilers; the tests compare only with streams made from the same input.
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

// Each run reads from a fresh source; the sink is the caller's, who checks its bytes afterwards.
PumpResult run(BufferCall call, const Bytes& in, std::size_t block, LimitedSink& sink) {
  BlockSource source(in, block);
  return pump(call, source, sink);
}

// The steps' streams, whatever the blocks in and the room out.
TEST(Pump, GivesTheStepsStreamAtEveryBlockSizeAndRoom) {
  const Bytes input = mixed_input();
  const Bytes packed = encode(input);
  const Bytes best = encode(input, whole(), mivo_encode_step_best);
  ASSERT_LT(packed.size(), input.size());
  // The smallest sizes force a stop and a resume around single bytes, while 65536 splits the input
  // of just over 300000 bytes into five blocks.
  for (const std::size_t block : {std::size_t(1), std::size_t(7), std::size_t(65536)}) {
    for (const std::uint32_t cap : {1u, 5u, 65536u}) {
      SCOPED_TRACE(std::to_string(block) + " in, " + std::to_string(cap) + " out");
      LimitedSink encoded(cap);
      const PumpResult e = run(mivo_encode_buffer, input, block, encoded);
      EXPECT_EQ(e.error, PumpError::none);
      EXPECT_EQ(e.total, packed.size());
      EXPECT_EQ(e.consumed, input.size());
      EXPECT_EQ(encoded.bytes, packed);

      LimitedSink smallest(cap);
      EXPECT_EQ(run(mivo_encode_buffer_best, input, block, smallest).total, best.size());
      EXPECT_EQ(smallest.bytes, best);

      LimitedSink decoded(cap);
      const PumpResult d = run(mivo_decode_buffer, packed, block, decoded);
      EXPECT_EQ(d.error, PumpError::none);
      EXPECT_EQ(d.total, input.size());
      EXPECT_EQ(d.consumed, packed.size());
      EXPECT_EQ(decoded.bytes, input);
    }
  }
}

// One input byte makes two output bytes, so with room for one the second needs another round of
// the sink.
TEST(Pump, HandsOverTheEncodersLastByteAndAnEmptyStream) {
  LimitedSink one(1);
  EXPECT_EQ(run(mivo_encode_buffer, Bytes{'a'}, 1, one).total, 2u);
  EXPECT_EQ(one.bytes, (Bytes{0xC2, 0x00}));
  LimitedSink none(16);
  EXPECT_EQ(run(mivo_encode_buffer, Bytes{}, 1, none).total, 0u);
  EXPECT_TRUE(none.bytes.empty());
}

// Each limit has to lie below the size of both streams, or no write would be refused. At 1000 a
// full write of 4096 is already too much and the sink stays empty; at 100000 it can take 24 of
// them, 98304 bytes.
TEST(Pump, StopsAtTheFirstRefusedWrite) {
  const Bytes input = mixed_input();
  const Bytes packed = encode(input);
  for (const std::size_t room : {std::size_t(0), std::size_t(1000), std::size_t(100000)}) {
    SCOPED_TRACE(room);
    LimitedSink encoded(4096, room);
    EXPECT_EQ(run(mivo_encode_buffer, input, 65536, encoded).error, PumpError::write);
    // What was accepted before the refusal must be an unaltered start of the stream.
    EXPECT_EQ(encoded.bytes,
              Bytes(packed.begin(), packed.begin() + std::ptrdiff_t(encoded.bytes.size())));
    EXPECT_LE(encoded.bytes.size(), room);
    LimitedSink decoded(4096, room);
    EXPECT_EQ(run(mivo_decode_buffer, packed, 65536, decoded).error, PumpError::write);
    EXPECT_LE(decoded.bytes.size(), room);
  }
}

TEST(Pump, AFailedReadIsReported) {
  const Bytes input = mixed_input();
  LimitedSink sink(65536);
  // Three blocks of 1000 are read before the failure, hence the 3000 bytes consumed, far short of
  // the input's end.
  BlockSource source(input, 1000, 3);
  const PumpResult r = pump(mivo_encode_buffer, source, sink);
  EXPECT_EQ(r.error, PumpError::read);
  EXPECT_EQ(r.consumed, 3000u);
}

}  // namespace
