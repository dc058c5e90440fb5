// SPDX-License-Identifier: MIT
// Writes the four inputs of the instruction-count benchmark at the sizes a
// core has room for, and for each its bytes and its mivo_encode_step_best
// stream as listings to include between the braces of an array; the
// streams mivo makes come from the tool itself (inputs.cmake).
//
//   mivo_icount_inputs OUT_DIR SPLASH TEXT TEXT_BYTES RANDOM_BYTES ZEROS_BYTES
//
// writes OUT_DIR/splash.bin (all of SPLASH), OUT_DIR/text.bin (the first
// TEXT_BYTES of TEXT), OUT_DIR/random.bin (RANDOM_BYTES from a Mersenne
// Twister seeded with 2024, the top byte of each draw, so that a shorter
// one is the start of a longer one) and OUT_DIR/zeros.bin, then
// OUT_DIR/<name>.raw.txt and OUT_DIR/<name>.best.txt for each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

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

bool write_input(const std::string& dir, const std::string& name, const Bytes& bytes) {
  const std::string raw(bytes.begin(), bytes.end());
  return write_file(dir + "/" + name, raw) &&
         write_file(dir + "/" + name + ".raw.txt", listing(bytes)) &&
         write_file(dir + "/" + name + ".best.txt", listing(encode_best(bytes)));
}

bool size_of(const char* text, std::size_t& n) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  n = std::size_t(v);
  return end != text && *end == '\0' && v > 0 && v <= (1u << 20);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t text_bytes = 0;
  std::size_t random_bytes = 0;
  std::size_t zeros_bytes = 0;
  if (argc != 7 || !size_of(argv[4], text_bytes) || !size_of(argv[5], random_bytes) ||
      !size_of(argv[6], zeros_bytes)) {
    std::fprintf(stderr,
                 "usage: mivo_icount_inputs OUT_DIR SPLASH TEXT TEXT_BYTES RANDOM_BYTES "
                 "ZEROS_BYTES\n");
    return 2;
  }
  const std::string dir = argv[1];
  Bytes splash;
  Bytes text;
  for (int i = 2; i < 4; ++i) {
    if (!read_file(argv[i], i == 2 ? splash : text)) {
      std::fprintf(stderr, "mivo_icount_inputs: cannot read %s\n", argv[i]);
      return 1;
    }
  }
  if (text.size() < text_bytes) {
    std::fprintf(stderr, "mivo_icount_inputs: %s has fewer than %zu bytes\n", argv[3], text_bytes);
    return 1;
  }
  text.resize(text_bytes);
  std::mt19937 rng(2024);
  Bytes random(random_bytes);
  for (auto& b : random) {
    b = std::uint8_t(rng() >> 24);
  }
  if (!write_input(dir, "splash.bin", splash) || !write_input(dir, "text.bin", text) ||
      !write_input(dir, "random.bin", random) ||
      !write_input(dir, "zeros.bin", Bytes(zeros_bytes, 0))) {
    std::fprintf(stderr, "mivo_icount_inputs: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
