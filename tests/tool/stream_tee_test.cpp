// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "stream_tee.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Blocks of sizes 1 to kBlock, each byte numbered by its place in the
// stream, so that a lost, repeated or reordered block shows.
std::vector<Bytes> numbered_blocks(std::size_t count) {
  std::vector<Bytes> blocks;
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Bytes block(1 + (i * 7919) % StreamTee::kBlock);
    for (std::uint8_t& b : block) {
      b = std::uint8_t(n++ * 131u >> 3);
    }
    blocks.push_back(block);
  }
  return blocks;
}

Bytes joined(const std::vector<Bytes>& blocks) {
  Bytes all;
  for (const Bytes& b : blocks) {
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

// Reads every block until the end, handing each back only when the next is
// asked for, as the decoder does.
Bytes read_all(StreamTee& tee) {
  Bytes all;
  std::uint32_t len = 0;
  for (const std::uint8_t* p = tee.next(len); len != 0; p = tee.next(len)) {
    all.insert(all.end(), p, p + len);
    std::this_thread::yield();
  }
  return all;
}

// Many more blocks than slots, so the writer waits for room again and again
// while the reader still holds the block it was handed.
TEST(StreamTee, HandsOverEveryBlockInOrderThroughTheBoundedSlots) {
  const std::vector<Bytes> blocks = numbered_blocks(10 * StreamTee::kSlots + 3);
  StreamTee tee;
  std::thread writer([&] {
    for (const Bytes& b : blocks) {
      tee.put(b.data(), b.size());
    }
    tee.close(true);
  });
  const Bytes read = read_all(tee);
  writer.join();
  EXPECT_EQ(read, joined(blocks));
  EXPECT_FALSE(tee.failed());
}

TEST(StreamTee, AStreamCutShortEndsTheReaderWithAFailure) {
  const std::vector<Bytes> blocks = numbered_blocks(3);
  StreamTee tee;
  for (const Bytes& b : blocks) {
    tee.put(b.data(), b.size());
  }
  tee.close(false);
  // A later close does not make it whole.
  tee.close(true);
  std::uint32_t len = 1;
  tee.next(len);
  EXPECT_EQ(len, 0u);
  EXPECT_TRUE(tee.failed());
}

// A reader that stopped (its output failed) must not hold the writer, which
// still has the stream to write.
TEST(StreamTee, AReaderThatStopsNeverHoldsTheWriter) {
  const std::vector<Bytes> blocks = numbered_blocks(4 * StreamTee::kSlots);
  StreamTee tee;
  std::uint32_t len = 0;
  std::thread reader([&] {
    tee.next(len);
    tee.stop_reading();
  });
  for (const Bytes& b : blocks) {
    tee.put(b.data(), b.size());
  }
  tee.close(true);
  reader.join();
  EXPECT_EQ(len, blocks[0].size());
}

}  // namespace
