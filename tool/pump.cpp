// SPDX-License-Identifier: MIT
#include "pump.h"

#include <memory>

namespace {

// Bytes of a file read or written at a time.
constexpr std::uint32_t kBlock = std::uint32_t(1) << 16;

// A block that is not zeroed first: every byte is written before it is
// read, and for a small file zeroing the blocks cost more than the codec.
std::unique_ptr<std::uint8_t[]> new_block() {
  return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kBlock]);
}

class Reader {
 public:
  explicit Reader(std::FILE* file) : file_(file), block_(new_block()) {}

  const std::uint8_t* next(std::uint32_t& len) {
    // A read that came short has seen the end; another would find it again.
    if (std::feof(file_) != 0) {
      len = 0;
      return block_.get();
    }
    len = std::uint32_t(std::fread(block_.get(), 1, kBlock, file_));
    if (len == 0) {
      failed_ = std::ferror(file_) != 0;
    }
    return block_.get();
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::unique_ptr<std::uint8_t[]> block_;
  bool failed_ = false;
};

// Gathers what the calls produce into a block, written once it is full and
// at the end of the stream, so that a call that produced a few bytes costs
// no write of its own.
class Writer {
 public:
  explicit Writer(std::FILE* file) : file_(file), block_(new_block()) {}

  std::uint8_t* room(std::uint32_t& cap) {
    cap = kBlock - used_;
    return block_.get() + used_;
  }
  bool take(std::uint32_t n) {
    used_ += n;
    return used_ != kBlock || flush();
  }
  bool flush() {
    const std::size_t size = used_;
    used_ = 0;
    return std::fwrite(block_.get(), 1, size, file_) == size;
  }

 private:
  std::FILE* file_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::uint32_t used_ = 0;
};

// pump() from `source` into a file, its last block written at the end.
template <class Source>
PumpResult pump_to(BufferCall call, Source& source, std::FILE* sink) {
  Writer writer(sink);
  PumpResult r = pump(call, source, writer);
  if (r.error == PumpError::none && !writer.flush()) {
    r.error = PumpError::write;
  }
  return r;
}

}  // namespace

PumpResult pump_file(BufferCall call, std::FILE* source, std::FILE* sink) {
  Reader reader(source);
  return pump_to(call, reader, sink);
}

PumpResult pump_memory(BufferCall call, const std::uint8_t* data, std::size_t size,
                       std::FILE* sink) {
  MemorySource source(data, size);
  return pump_to(call, source, sink);
}
