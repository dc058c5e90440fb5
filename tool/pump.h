/* SPDX-License-Identifier: MIT */
// The loop that runs one of the codec's buffer calls over a stream that
// arrives in blocks and leaves in blocks.
#ifndef MIVO_PUMP_H
#define MIVO_PUMP_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "codec_state.h"

// mivo_encode_buffer, mivo_encode_buffer_best or mivo_decode_buffer.
using BufferCall = mivo_buffer_call;

enum class PumpError { none, read, write };

// A phase's numbers, from the pump to its console line and the phases
// after it.
struct PhaseCounts {
  // Bytes the call produced, which is the number handed to the sink.
  std::uint64_t total = 0;
  // Bytes taken from the source.
  std::uint64_t consumed = 0;
};

struct PumpResult : PhaseCounts {
  PumpError error = PumpError::none;
};

// Runs `call` over a fresh stream: every block of `source` in, every byte
// it produces out to `sink`, until the stream is complete or a read or a
// write fails. The bytes depend neither on the blocks nor on the room the
// sink gives. Memory is the source's block and the sink's room, whatever
// the length of the stream.
//
// Source needs `const std::uint8_t* next(std::uint32_t& len)` (the next
// block, len 0 at the end or after a failure) and `bool failed() const`.
// Sink needs `std::uint8_t* room(std::uint32_t& cap)` (where the next bytes
// go and how many fit there; none is a write failure) and
// `bool take(std::uint32_t n)` (n bytes were stored there; false when they
// cannot be written). A template, so that the benchmarks drive the codec
// from memory exactly as the tool drives it from files.
template <class Source, class Sink>
PumpResult pump(BufferCall call, Source& source, Sink& sink) {
  CodecState state{};
  PumpResult r;
  std::uint32_t len = 0;
  const std::uint8_t* in = source.next(len);
  for (;;) {
    if (len == 0 && source.failed()) {
      r.error = PumpError::read;
      return r;
    }
    std::uint32_t cap = 0;
    std::uint8_t* const out = sink.room(cap);
    if (cap == 0) {
      r.error = PumpError::write;
      return r;
    }
    std::uint32_t written = 0;
    const CodecResult result = call(&state, out, cap, in, len, &written);
    r.total += written;
    if (!sink.take(written)) {
      r.error = PumpError::write;
      return r;
    }
    if (result == CODEC_DONE) {
      return r;
    }
    if (result == CODEC_NEED_INPUT) {
      r.consumed += len;
      in = source.next(len);
    }
  }
}

// Bytes in memory as a Source, handed over in blocks of 64 KiB as the
// tool's file reader hands over a file.
class MemorySource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}
  const std::uint8_t* next(std::uint32_t& len) {
    const std::uint8_t* block = at_;
    const std::size_t left = std::size_t(end_ - at_);
    len = std::uint32_t(left < kBlock ? left : kBlock);
    at_ += len;
    return block;
  }
  static bool failed() { return false; }

 private:
  static constexpr std::size_t kBlock = std::size_t(1) << 16;
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

// A buffer of `room` bytes as a Sink, which the call writes into directly.
class MemorySink {
 public:
  MemorySink(std::uint8_t* data, std::size_t room) : begin_(data), at_(data), end_(data + room) {}
  std::uint8_t* room(std::uint32_t& cap) {
    const std::size_t left = std::size_t(end_ - at_);
    cap = std::uint32_t(left < kMost ? left : kMost);
    return at_;
  }
  bool take(std::uint32_t n) {
    at_ += n;
    return true;
  }
  std::uint64_t written() const { return std::uint64_t(at_ - begin_); }

 private:
  static constexpr std::size_t kMost = std::size_t(1) << 30;
  std::uint8_t* begin_;
  std::uint8_t* at_;
  std::uint8_t* end_;
};

// pump() from one file into another, read and written in blocks of 64 KiB.
PumpResult pump_file(BufferCall call, std::FILE* source, std::FILE* sink);

// pump() from the `size` bytes at `data` into a file, written as pump_file
// writes it.
PumpResult pump_memory(BufferCall call, const std::uint8_t* data, std::size_t size,
                       std::FILE* sink);

#endif
