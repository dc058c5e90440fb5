/* SPDX-License-Identifier: MIT */
// The loop that runs one codec step over a file.
#ifndef MIVO_PUMP_H
#define MIVO_PUMP_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "codec_state.h"
#include "decoder.h"
#include "encoder.h"

enum class PumpError { none, read, write };

struct PumpResult {
  // Bytes the step produced, which is the number written to the sink.
  std::uint64_t total;
  PumpError error;
  // Bytes read from the source (pump_file only).
  std::uint64_t consumed = 0;
};

// The steps add to the caller's counter rather than set it, so the loop
// lets it run across calls and folds it into the 64-bit total once per
// piece of input. A stream byte decodes to at most 8 bytes and a match
// begun in an earlier piece adds at most 15, so pieces of 2^27 bytes keep
// the counter far from overflow.
constexpr std::uint32_t kPumpPiece = std::uint32_t(1) << 27;
static_assert(8 * std::uint64_t(kPumpPiece) + 15 < (std::uint64_t(1) << 31),
              "a piece must not overflow the step counter");

// Feeds `source` to `step` a block at a time with a one-byte output buffer
// and writes every produced byte to `sink`, including the one the step still
// holds at CODEC_DONE. Stops at the first read or write failure. `state`
// must be zeroed for a new stream. The stream does not depend on the size of
// the blocks; handing over many bytes per call saves a call per input byte.
// A block longer than `piece` (kPumpPiece unless a test asks for less) is
// handed over in pieces of that size.
//
// Source needs `const std::uint8_t* next(std::uint32_t& len)` (the next
// block, len 0 at the end or after a failure) and `bool failed() const`;
// Sink needs `bool put(std::uint8_t)`, `bool flush()` and
// `std::uint64_t written() const`, the count of bytes put. The loop is a
// template so that the benchmarks drive the codec from memory exactly as the
// tool drives it from files.
//
// `step` is a CodecStep, or a Step<...> below.
template <class StepFn, class Source, class Sink>
PumpResult pump(StepFn step, CodecState& state, Source& source, Sink& sink,
                std::uint32_t piece = kPumpPiece) {
  std::uint64_t total = 0;
  std::int32_t count = 0;
  std::uint8_t out = 0;
  // The current block runs from `in` for `left` bytes; the step sees `len`
  // of them at a time.
  std::uint32_t left = 0;
  const std::uint8_t* in = source.next(left);
  if (left == 0 && source.failed()) {
    return {0, PumpError::read};
  }
  std::uint32_t len = left < piece ? left : piece;
  for (;;) {
    const CodecResult r = step(&state, &out, in, len, &count);
    if (r == CODEC_OUTPUT_FULL) {
      if (!sink.put(out)) {
        return {total + std::uint64_t(count), PumpError::write};
      }
      continue;
    }
    total += std::uint64_t(count);
    count = 0;
    if (r == CODEC_NEED_INPUT) {
      in += len;
      left -= len;
      if (left == 0) {
        in = source.next(left);
        if (left == 0 && source.failed()) {
          return {total, PumpError::read};
        }
      }
      len = left < piece ? left : piece;
      continue;
    }
    // CODEC_DONE: the encoder may still hold the stream's last byte.
    if (total != sink.written() && !sink.put(out)) {
      return {total, PumpError::write};
    }
    break;
  }
  return {total, sink.flush() ? PumpError::none : PumpError::write};
}

// One codec step as a type of its own: a loop compiled for it calls the
// step directly rather than through a pointer (see pump_step).
template <CodecStep Fn>
struct Step {
  CodecResult operator()(CodecState* s, std::uint8_t* out, const std::uint8_t* in,
                         std::uint32_t len, std::int32_t* counter) const {
    return Fn(s, out, in, len, counter);
  }
};

// pump() with one of the codec steps. A step costs little more than the
// call that runs it once per output byte, so here the step is inlined into
// the loop wherever the compiler sees both (a build with link-time
// optimization). The loop stays a function of its own: inlined into its
// caller, it would hand the flattening over to a caller that does not ask
// for it, and the step's helpers would stay calls.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(gnu::flatten) && __has_cpp_attribute(gnu::noinline)
#define MIVO_FLATTENED [[gnu::flatten, gnu::noinline]]
#endif
#endif
#ifndef MIVO_FLATTENED
// A compiler without these attributes (they would only be warned about)
// decides on its own.
#define MIVO_FLATTENED
#endif

//
// The loop runs on a copy of the record in a local whose address never
// leaves it. The sink stores bytes through a pointer, which could alias
// any field of a record the caller holds, so every step would reload its
// fields from memory and wait for the stores of the step before; the
// local's fields, the decoder's history words included, can stay in
// registers from one step to the next.
template <CodecStep Fn, class Source, class Sink>
MIVO_FLATTENED PumpResult pump_step(CodecState& state, Source& source, Sink& sink) {
  CodecState local = state;
  const PumpResult r = pump(Step<Fn>{}, local, source, sink);
  state = local;
  return r;
}

// pump_step() for whichever of the codec's steps `step` is, so that each
// runs in a loop compiled for it; pump() through the pointer for any other.
template <class Source, class Sink>
PumpResult pump_codec(CodecStep step, CodecState& state, Source& source, Sink& sink) {
  if (step == encode_step) {
    return pump_step<encode_step>(state, source, sink);
  }
  if (step == encode_step_best) {
    return pump_step<encode_step_best>(state, source, sink);
  }
  if (step == decode_step) {
    return pump_step<decode_step>(state, source, sink);
  }
  return pump(step, state, source, sink);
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

// A buffer of `room` bytes as a Sink, which refuses a byte once it is
// full. A pointer pair like the tool's file writer, so that it costs what
// that does between two flushes.
class MemorySink {
 public:
  MemorySink(std::uint8_t* data, std::size_t room) : begin_(data), at_(data), end_(data + room) {}
  bool put(std::uint8_t byte) {
    if (at_ == end_) {
      return false;
    }
    *at_++ = byte;
    return true;
  }
  static bool flush() { return true; }
  std::uint64_t written() const { return std::uint64_t(at_ - begin_); }

 private:
  std::uint8_t* begin_;
  std::uint8_t* at_;
  std::uint8_t* end_;
};

// pump() over files, which are read and written in large blocks; the step
// never sees them.
PumpResult pump_file(CodecStep step, CodecState& state, std::FILE* source, std::FILE* sink);

#endif
