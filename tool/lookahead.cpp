// SPDX-License-Identifier: MIT
#include "lookahead.h"

#include <cstring>
#include <new>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "output_file.h"
#include "pump.h"
#include "report.h"

std::uint8_t* ByteBuffer::reset(std::size_t capacity) {
  if (capacity > capacity_) {
    data_.reset(new std::uint8_t[capacity]);
    capacity_ = capacity;
  }
  size_ = 0;
  return data_.get();
}

bool ByteBuffer::same_as(const std::uint8_t* bytes, std::size_t size) const {
  return size == size_ && (size == 0 || std::memcmp(bytes, data_.get(), size) == 0);
}

namespace {

// `step` over `in` into `out`, which takes at most `capacity` bytes; false
// when the step made more.
bool run_step(CodecStep step, const ByteBuffer& in, ByteBuffer& out, std::size_t capacity) {
  CodecState state{};
  MemorySource source(in.data(), in.size());
  MemorySink sink(out.reset(capacity), capacity);
  const PumpResult r = pump_codec(step, state, source, sink);
  out.set_size(std::size_t(sink.written()));
  return r.error == PumpError::none;
}

#ifndef _WIN32

// The whole of a regular file of fewer than `largest` bytes into `bytes`.
bool read_whole(const std::string& name, std::int64_t largest, ByteBuffer& bytes) {
  struct stat info = {};
  // Looked at before it is opened: opening a pipe or a device can take
  // what its writer meant for the name's turn, or wait for ever.
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size >= largest) {
    return false;
  }
  const int file = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    return false;
  }
  // What was opened may no longer be what was looked at.
  const bool same = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < largest;
  const std::size_t size = same ? std::size_t(info.st_size) : 0;
  std::uint8_t* const at = bytes.reset(size + 1);
  // One byte more than the size, to see the end.
  std::size_t got = 0;
  bool ended = false;
  while (same && got <= size) {
    const ssize_t n = read(file, at + got, size + 1 - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      ended = n == 0;
      break;
    }
    got += std::size_t(n);
  }
  close(file);
  bytes.set_size(got);
  return ended && got == size;
}

#else

// Not on Windows, where a file this thread holds open could not be removed
// or replaced by an earlier name's turn.
bool read_whole(const std::string& /*name*/, std::int64_t /*largest*/, ByteBuffer& /*bytes*/) {
  return false;
}

#endif

}  // namespace

bool prepare(const std::string& name, CodecStep encoder, std::int64_t largest, Prepared& prepared) {
  // The codec's loop takes blocks of 32-bit lengths.
  constexpr std::int64_t kLargestBlock = std::int64_t(1) << 31;
  if (!read_whole(name, largest < kLargestBlock ? largest : kLargestBlock, prepared.input)) {
    return false;
  }
  const std::size_t size = prepared.input.size();
  // A stream is at most 9/8 of its input, and decodes back to it.
  if (!run_step(encoder, prepared.input, prepared.stream, size + size / 8 + 1) ||
      !run_step(decode_step, prepared.stream, prepared.unpacked, size)) {
    return false;
  }
  // Assigned rather than replaced, so that the slot keeps its room.
  prepared.listing.assign(listing_header(prepared.stream.size()));
  append_entries(prepared.listing, prepared.stream.data(), prepared.stream.size(), 0);
  return true;
}

Lookahead::Lookahead(const std::vector<Argument>& names, CodecStep encoder, std::int64_t largest,
                     unsigned threads)
    : names_(names), encoder_(encoder), largest_(largest) {
#ifdef _WIN32
  // No thread could prepare anything: see read_whole().
  static_cast<void>(threads);
#else
  threads_.reserve(threads);
  // Interruptions are handled on the thread that writes the files.
  const InterruptionsHeldBack held;
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
#endif
}

Lookahead::~Lookahead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) {
    t.join();
  }
}

void Lookahead::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock,
                  [this] { return stopping_ || next_ >= names_.size() || next_ < turn_ + kSlots; });
    if (stopping_ || next_ >= names_.size()) {
      return;
    }
    const std::size_t index = next_++;
    // Free: the name that had it, kSlots before this one, was released.
    Slot& slot = slots_[index % kSlots];
    slot.index = index;
    slot.state = State::working;
    lock.unlock();
    bool ready = false;
    const Argument& name = names_[index];
    if (name.intact) {
      try {
        ready = prepare(name.text, encoder_, largest_, slot.prepared);
      } catch (const std::bad_alloc&) {
        // The name's turn packs it from its files, in blocks.
      }
    }
    lock.lock();
    slot.state = ready ? State::ready : State::none;
    changed_.notify_all();
  }
}

const Prepared* Lookahead::take(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (next_ <= index) {
    // No thread has come to it: the tool packs it now, and no thread will.
    next_ = index + 1;
    return nullptr;
  }
  Slot& slot = slots_[index % kSlots];
  changed_.wait(lock, [&slot] { return slot.state == State::ready || slot.state == State::none; });
  return slot.state == State::ready ? &slot.prepared : nullptr;
}

void Lookahead::release(std::size_t index) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[index % kSlots];
    if (slot.index == index) {
      slot.state = State::free;
    }
    turn_ = index + 1;
  }
  changed_.notify_all();
}
