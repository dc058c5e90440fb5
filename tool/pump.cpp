#include "pump.h"

#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 16;

class Reader {
 public:
  explicit Reader(std::FILE* file) : file_(file), block_(kBlock) {}

  // The next block and its length, 0 at the end of the file or on a read
  // failure.
  const std::uint8_t* next(std::uint32_t& len) {
    len = std::uint32_t(std::fread(block_.data(), 1, block_.size(), file_));
    if (len == 0) {
      failed_ = std::ferror(file_) != 0;
    }
    return block_.data();
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::vector<std::uint8_t> block_;
  bool failed_ = false;
};

class Writer {
 public:
  explicit Writer(std::FILE* file) : file_(file) { block_.reserve(kBlock); }

  bool put(std::uint8_t byte) {
    block_.push_back(byte);
    return block_.size() < kBlock || flush();
  }
  bool flush() {
    const bool ok = std::fwrite(block_.data(), 1, block_.size(), file_) == block_.size();
    block_.clear();
    return ok;
  }

 private:
  std::FILE* file_;
  std::vector<std::uint8_t> block_;
};

}  // namespace

PumpResult pump_file(CodecStep step, CodecState& state, std::FILE* source, std::FILE* sink) {
  Reader reader(source);
  Writer writer(sink);
  return pump(step, state, reader, writer);
}
