/* SPDX-License-Identifier: MIT */
// Names further down the command line packed in memory on threads of their
// own, while the tool writes the files of the name whose turn it is.
#ifndef MIVO_LOOKAHEAD_H
#define MIVO_LOOKAHEAD_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "codec_state.h"
#include "command_line.h"

// Bytes in a block that grows but is never zeroed: every byte is written
// before it is read, and for a small file zeroing cost more than the codec.
class ByteBuffer {
 public:
  // Room for `capacity` bytes; what the buffer held is gone.
  std::uint8_t* reset(std::size_t capacity);
  void set_size(std::size_t size) { size_ = size; }

  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool same_as(const std::uint8_t* bytes, std::size_t size) const;

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// One input packed in memory: its bytes as they were read, the stream, the
// stream's listing and the stream decoded again. Each is what the phase
// run over files makes of those input bytes.
struct Prepared {
  ByteBuffer input;
  ByteBuffer stream;
  std::string listing;
  ByteBuffer unpacked;
};

// Packs `name`, a regular file smaller than `largest` bytes, into
// `prepared` with `encoder`; false when it is anything else, or changes or
// fails while it is read. Never opens anything but a regular file, so that
// it takes no data from a pipe or a device that the name's turn would have
// had.
bool prepare(const std::string& name, CodecStep encoder, std::int64_t largest, Prepared& prepared);

// Threads that take the names after the current one in order and prepare()
// each, at most kSlots names beyond the first one not yet released. The
// tool takes every name in order: take() the name, pack it, release() it.
// Whatever a thread read, the name's turn reads its input again and uses
// the prepared files only if it finds the same bytes, so every output is
// what packing the name in its turn gives: the input may be the output of
// an earlier name (`mivo a a.enc`), which only exists once that name's turn
// is over. The threads read and compute only, and create no file.
class Lookahead {
 public:
  static constexpr std::size_t kSlots = 4;

  // Starts up to `threads` threads; fewer, or none, where the system has no
  // more, and then the tool packs the names nobody prepared itself.
  Lookahead(const std::vector<Argument>& names, CodecStep encoder, std::int64_t largest,
            unsigned threads);
  Lookahead(const Lookahead&) = delete;
  Lookahead& operator=(const Lookahead&) = delete;
  // Waits for the threads, which finish the name they are on.
  ~Lookahead();

  // What was prepared for the name `index`, the first not yet released,
  // waiting for a thread that is on it; null when nothing was, or when no
  // thread has come to it yet, which then never will.
  const Prepared* take(std::size_t index);
  // The name `index` is packed, and its slot free for a later one.
  void release(std::size_t index);

  // How many threads are running.
  std::size_t threads() const { return threads_.size(); }

 private:
  enum class State { free, working, ready, none };
  struct Slot {
    Prepared prepared;
    std::size_t index = 0;
    State state = State::free;
  };

  void work();

  const std::vector<Argument>& names_;
  const CodecStep encoder_;
  const std::int64_t largest_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Slot slots_[kSlots];
  // The next name for a thread to take, and the first not yet released.
  std::size_t next_ = 0;
  std::size_t turn_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

#endif
