// SPDX-License-Identifier: MIT
#include "stream_tee.h"

#include <cstring>

// Not zeroed first: a slot is written before it is read.
StreamTee::StreamTee() : blocks_(new std::uint8_t[kSlots * kBlock]) {}

void StreamTee::put(const std::uint8_t* data, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || put_ - taken_ < kSlots; });
  if (stopped_) {
    return;
  }
  const std::size_t slot = std::size_t(put_ % kSlots);
  // The slot is free, and the reader is handed it only once put_ counts it,
  // so it is filled without holding up the reader.
  lock.unlock();
  std::memcpy(blocks_.get() + slot * kBlock, data, size);
  lock.lock();
  sizes_[slot] = size;
  ++put_;
  changed_.notify_all();
}

void StreamTee::close(bool whole) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) {
    return;
  }
  closed_ = true;
  whole_ = whole;
  changed_.notify_all();
}

const std::uint8_t* StreamTee::next(std::uint32_t& len) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (holding_) {
    ++taken_;
    holding_ = false;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return closed_ || taken_ < put_; });
  // A stream cut short ends here, not after the blocks still held.
  if (taken_ == put_ || (closed_ && !whole_)) {
    len = 0;
    return blocks_.get();
  }
  holding_ = true;
  const std::size_t slot = std::size_t(taken_ % kSlots);
  len = std::uint32_t(sizes_[slot]);
  return blocks_.get() + slot * kBlock;
}

bool StreamTee::failed() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return closed_ && !whole_;
}

void StreamTee::stop_reading() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}
