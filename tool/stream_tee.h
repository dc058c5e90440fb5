/* SPDX-License-Identifier: MIT */
// The stream as the compression writes it, handed to a reader on another
// thread block by block, so that the decompression runs while the stream is
// still being made.
#ifndef MIVO_STREAM_TEE_H
#define MIVO_STREAM_TEE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class StreamTee {
 public:
  // Room for this many blocks of up to kBlock bytes: the writer waits when
  // the reader is that far behind, so memory stays bounded however long the
  // stream is.
  static constexpr std::size_t kSlots = 16;
  static constexpr std::size_t kBlock = std::size_t(1) << 16;

  StreamTee();

  // Writer's side. Copies the next piece of the stream (at most kBlock
  // bytes) into a free slot, waiting for one while the reader holds them
  // all; does not wait once the reader has stopped.
  void put(const std::uint8_t* data, std::size_t size);
  // The stream is complete (`whole`) or was cut short by a failure. Must be
  // called on every path, or the reader waits for ever; only the first call
  // counts.
  void close(bool whole);

  // Reader's side. The next block and its length: waits until the writer
  // has put one; len 0 once the stream is closed and every block was
  // taken. Each call releases the block the previous one returned.
  const std::uint8_t* next(std::uint32_t& len);
  // Whether the stream ended by a failure rather than complete.
  bool failed() const;
  // The reader takes no more blocks, so the writer never waits for it.
  void stop_reading();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<std::uint8_t[]> blocks_;
  std::size_t sizes_[kSlots] = {};
  // Blocks put, and blocks released by the reader; put_ - taken_ are held.
  std::uint64_t put_ = 0;
  std::uint64_t taken_ = 0;
  bool holding_ = false;
  bool closed_ = false;
  bool whole_ = false;
  bool stopped_ = false;
};

#endif
