// SPDX-License-Identifier: MIT
#include "pump.h"

#include <memory>

namespace {

// Blocks of a file read or written at a time.
constexpr std::size_t kBlock = std::size_t(1) << 16;

// A block that is not zeroed first: every byte is written before it is
// read, and for a small file zeroing the blocks cost more than the codec.
std::unique_ptr<std::uint8_t[]> new_block() {
  return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kBlock]);
}

class Reader {
 public:
  explicit Reader(std::FILE* file) : file_(file), block_(new_block()) {}

  // The next block and its length, 0 at the end of the file or on a read
  // failure.
  const std::uint8_t* next(std::uint32_t& len) {
    // A read that came short has seen the end; another would find it again.
    if (std::feof(file_) != 0) {
      len = 0;
      return block_.get();
    }
    len = std::uint32_t(std::fread(block_.get(), 1, kBlock, file_));
    consumed_ += len;
    if (len == 0) {
      failed_ = std::ferror(file_) != 0;
    }
    return block_.get();
  }
  bool failed() const { return failed_; }
  std::uint64_t consumed() const { return consumed_; }

 private:
  std::FILE* file_;
  std::unique_ptr<std::uint8_t[]> block_;
  bool failed_ = false;
  std::uint64_t consumed_ = 0;
};

class Writer {
 public:
  explicit Writer(std::FILE* file)
      : file_(file), block_(new_block()), at_(block_.get()), end_(at_ + kBlock) {}

  bool put(std::uint8_t byte) {
    *at_++ = byte;
    return at_ != end_ || flush();
  }
  bool flush() {
    const std::size_t size = std::size_t(at_ - block_.get());
    flushed_ += size;
    at_ = block_.get();
    return std::fwrite(at_, 1, size, file_) == size;
  }
  std::uint64_t written() const { return flushed_ + std::uint64_t(at_ - block_.get()); }

 private:
  std::FILE* file_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::uint8_t* at_;
  std::uint8_t* end_;
  std::uint64_t flushed_ = 0;
};

}  // namespace

PumpResult pump_file(CodecStep step, CodecState& state, std::FILE* source, std::FILE* sink) {
  Reader reader(source);
  Writer writer(sink);
  PumpResult r = pump_codec(step, state, reader, writer);
  r.consumed = reader.consumed();
  return r;
}
