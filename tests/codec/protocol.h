/* SPDX-License-Identifier: MIT */
// The one driver of the codec's calling protocol, for the tests, the
// fuzzers and the benchmarks' checks: it drives a step or a resumable
// buffer call over a whole input as strictly as a caller may be held to
// it. The record, each input piece and each output buffer are heap blocks
// of their own (an input piece of exactly its size, so the address
// sanitizer catches a read past it; the end of input is a null pointer
// with length 0); an output buffer is followed by poisoned bytes, which
// must still hold their poison after every call, as must every byte from
// *written on; and every answer is checked against the protocol: the
// pending-byte accounting of the steps, the results of the buffer calls,
// and a bounded number of calls. A broken rule throws ProtocolError.
#ifndef MIVO_TESTS_PROTOCOL_H
#define MIVO_TESTS_PROTOCOL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec_state.h"

using Bytes = std::vector<std::uint8_t>;

// The size of the next input piece, given the bytes left (at least 1), or
// of the next output buffer (given 0).
using Sizes = std::function<std::uint32_t(std::size_t left)>;

inline Sizes whole() {
  return [](std::size_t left) { return std::uint32_t(left); };
}

inline Sizes bytewise() {
  return [](std::size_t) { return std::uint32_t(1); };
}

inline Sizes fixed_size(std::uint32_t n) {
  return [n](std::size_t) { return n; };
}

// Sizes from 1 to `largest` (and no more than the bytes left), a fixed
// sequence for each seed. The state is held in the function itself, small
// enough that no copy of it allocates.
inline Sizes random_split(std::uint32_t seed, std::uint32_t largest) {
  return [state = std::uint64_t(seed) << 32, largest](std::size_t left) mutable {
    // splitmix64: every call a new, well-mixed number.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    const std::uint32_t n = 1 + std::uint32_t(z % largest);
    return left != 0 && left < n ? std::uint32_t(left) : n;
  };
}

// The sizes in turn, over and over; `sizes` not empty.
inline Sizes cycle(const std::vector<std::uint32_t>& sizes) {
  auto turn = std::make_shared<std::size_t>(0);
  return [sizes, turn](std::size_t) { return sizes[(*turn)++ % sizes.size()]; };
}

class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ProtocolRun {
  Bytes output;
  // The steps: the sum of their counts, the bytes still in the output
  // buffer at CODEC_DONE.
  std::int64_t counted = 0;
  std::int64_t held_at_done = 0;
  // CODEC_OUTPUT_FULL answers.
  std::int64_t full_returns = 0;
};

namespace protocol_detail {

constexpr std::uint8_t kPoison = 0xA5;
constexpr std::uint32_t kGuard = 16;

// Whether p[0..n) all hold the poison, compared a block at a time (memcmp
// is fast under the sanitizers too).
inline bool poisoned(const std::uint8_t* p, std::size_t n) {
  static const std::vector<std::uint8_t> poison(4096, kPoison);
  for (std::size_t at = 0; at < n; at += poison.size()) {
    const std::size_t part = n - at < poison.size() ? n - at : poison.size();
    if (std::memcmp(p + at, poison.data(), part) != 0) {
      return false;
    }
  }
  return true;
}

inline void require(bool rule, const char* what) {
  if (!rule) {
    throw ProtocolError(what);
  }
}

// The input, cut into pieces each in a heap block of its exact size.
class Pieces {
 public:
  Pieces(const Bytes& input, Sizes split) : input_(input), split_(std::move(split)) { next(); }
  const std::uint8_t* data() const { return block_.get(); }
  std::uint32_t size() const { return len_; }
  void taken() {
    pos_ += len_;
    next();
  }

 private:
  void next() {
    const std::size_t left = input_.size() - pos_;
    std::size_t want = left == 0 ? 0 : split_(left);
    want = want < left ? want : left;
    len_ = std::uint32_t(want);
    block_.reset(len_ == 0 ? nullptr : new std::uint8_t[len_]);
    for (std::uint32_t i = 0; i < len_; ++i) {
      block_[i] = input_[pos_ + i];
    }
  }

  const Bytes& input_;
  Sizes split_;
  std::size_t pos_ = 0;
  std::uint32_t len_ = 0;
  std::unique_ptr<std::uint8_t[]> block_;
};

// After an answer other than CODEC_OUTPUT_FULL: on CODEC_NEED_INPUT moves
// on to the next piece; else checks CODEC_DONE and says the stream ended.
inline bool ended(CodecResult r, Pieces& in, const CodecState* start) {
  if (r == CODEC_NEED_INPUT) {
    require(in.size() != 0, "CODEC_NEED_INPUT after the end of input");
    in.taken();
    return false;
  }
  require(r == CODEC_DONE, "not a result");
  require(start != nullptr || in.size() == 0, "CODEC_DONE before the end of input");
  return true;
}

// The record in a heap block of its own, zeroed or as given.
inline std::unique_ptr<CodecState> record(const CodecState* start) {
  std::unique_ptr<CodecState> state(new CodecState());
  if (start != nullptr) {
    *state = *start;
  }
  return state;
}

}  // namespace protocol_detail

// Drives `step` over `input` cut by `split`. From a record of arbitrary
// bytes (`start`), only what such a record still promises is checked: the
// calls stay inside their buffers and end.
inline ProtocolRun run_step(CodecStep step, const Bytes& input, const Sizes& split,
                            const CodecState* start = nullptr) {
  using namespace protocol_detail;
  ProtocolRun run;
  const std::unique_ptr<CodecState> state = record(start);
  Pieces in(input, split);
  const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[1 + kGuard]);
  // Either direction makes at most one code per input bit and one call per
  // output byte; a loop far beyond that never ends. A stray record may owe
  // a match and a code word's worth more.
  const std::int64_t limit = 64 * std::int64_t(input.size()) + 1024;
  for (std::int64_t calls = 0;; ++calls) {
    require(calls <= limit, "the calls do not finish");
    for (std::uint32_t i = 1; i < 1 + kGuard; ++i) {
      out[i] = kPoison;
    }
    std::int32_t count = 0;
    const CodecResult r = step(state.get(), out.get(), in.data(), in.size(), &count);
    for (std::uint32_t i = 1; i < 1 + kGuard; ++i) {
      require(out[i] == kPoison, "stored beyond the one-byte buffer");
    }
    run.counted += count;
    const std::int64_t pending = run.counted - std::int64_t(run.output.size());
    if (start == nullptr) {
      // A one-byte buffer lets a step begin at most one byte per call, and
      // at most one byte is ever begun but not yet handed over.
      require(count == 0 || count == 1, "more than one byte begun in a call");
      require(pending == 0 || pending == 1, "bytes counted and not handed over");
    }
    if (r == CODEC_OUTPUT_FULL) {
      require(start != nullptr || pending == 1, "CODEC_OUTPUT_FULL with no byte begun");
      ++run.full_returns;
      run.output.push_back(out[0]);
    } else if (ended(r, in, start)) {
      run.held_at_done = pending;
      if (pending == 1) {
        run.output.push_back(out[0]);
      }
      return run;
    }
  }
}

// Drives a resumable buffer call over `input` cut by `split`, each call
// with an output buffer of a capacity from `caps` (at least 1); `start` as
// for run_step.
inline ProtocolRun run_buffer(mivo_buffer_call call, const Bytes& input, const Sizes& split,
                              const Sizes& caps, const CodecState* start = nullptr) {
  using namespace protocol_detail;
  ProtocolRun run;
  const std::unique_ptr<CodecState> state = record(start);
  Pieces in(input, split);
  const std::int64_t limit = 64 * std::int64_t(input.size()) + 1024;
  for (std::int64_t calls = 0;; ++calls) {
    require(calls <= limit, "the calls do not finish");
    const std::uint32_t cap = caps(0);
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap + kGuard]);
    std::fill(out.get(), out.get() + cap + kGuard, kPoison);
    std::uint32_t written = 0xDEADBEEF;
    const CodecResult r = call(state.get(), out.get(), cap, in.data(), in.size(), &written);
    require(written <= cap, "wrote more than the room");
    require(poisoned(out.get() + written, cap + kGuard - written), "stored beyond *written");
    run.output.insert(run.output.end(), out.get(), out.get() + written);
    if (r == CODEC_OUTPUT_FULL) {
      require(written == cap, "CODEC_OUTPUT_FULL with room left");
      ++run.full_returns;
    } else if (ended(r, in, start)) {
      return run;
    }
  }
}

#endif
