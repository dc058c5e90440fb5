// SPDX-License-Identifier: MIT
// Writes what the instruction-count benchmark holds besides the streams
// mivo makes: the two generated inputs, and for every input its bytes and
// its mivo_encode_step_best stream as listings to include between the braces of
// an array.
//
//   mivo_icount_inputs OUT_DIR FILE...
//
// writes OUT_DIR/random-4k.bin (4096 bytes from a Mersenne Twister seeded
// with 2024, the top byte of each draw) and OUT_DIR/zeros-4k.bin, then
// OUT_DIR/<name>.raw.txt and OUT_DIR/<name>.best.txt for each FILE and for
// those two.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kGenerated = 4096;

bool read_file(const std::string& path, Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    return false;
  }
  bytes.clear();
  int c = 0;
  while ((c = std::fgetc(f)) != EOF) {
    bytes.push_back(std::uint8_t(c));
  }
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

std::string listing(const Bytes& bytes) {
  std::string text;
  char item[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(item, sizeof item, "0x%02x,", bytes[i]);
    text += item;
    text += (i % 12 == 11 || i + 1 == bytes.size()) ? "\n" : " ";
  }
  return text;
}

// The stream of mivo_encode_step_best, the whole input as one buffer.
Bytes encode_best(const Bytes& input) {
  CodecState state{};
  Bytes stream;
  std::uint8_t out = 0;
  auto len = std::uint32_t(input.size());
  std::int32_t produced = 0;
  for (;;) {
    const CodecResult r = mivo_encode_step_best(&state, &out, input.data(), len, &produced);
    if (r == CODEC_OUTPUT_FULL) {
      stream.push_back(out);
    } else if (r == CODEC_NEED_INPUT) {
      len = 0;
    } else {
      if (std::size_t(produced) > stream.size()) {
        stream.push_back(out);
      }
      return stream;
    }
  }
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_listings(const std::string& dir, const std::string& name, const Bytes& bytes) {
  return write_file(dir + "/" + name + ".raw.txt", listing(bytes)) &&
         write_file(dir + "/" + name + ".best.txt", listing(encode_best(bytes)));
}

bool write_generated(const std::string& dir, const std::string& name, const Bytes& bytes) {
  const std::string raw(bytes.begin(), bytes.end());
  return write_file(dir + "/" + name, raw) && write_listings(dir, name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mivo_icount_inputs OUT_DIR FILE...\n");
    return 2;
  }
  const std::string dir = argv[1];

  std::mt19937 rng(2024);
  Bytes random(kGenerated);
  for (auto& b : random) {
    b = std::uint8_t(rng() >> 24);
  }
  if (!write_generated(dir, "random-4k.bin", random) ||
      !write_generated(dir, "zeros-4k.bin", Bytes(kGenerated, 0))) {
    std::fprintf(stderr, "mivo_icount_inputs: cannot write into %s\n", dir.c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    Bytes bytes;
    if (!read_file(argv[i], bytes)) {
      std::fprintf(stderr, "mivo_icount_inputs: cannot read %s\n", argv[i]);
      return 1;
    }
    if (!write_listings(dir, base_name(argv[i]), bytes)) {
      std::fprintf(stderr, "mivo_icount_inputs: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
