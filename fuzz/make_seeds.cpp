// SPDX-License-Identifier: MIT
// Writes the seed corpus of both fuzz targets from the shared stream
// vectors: every known stream for the decoder and every known plain text
// for the round trip, each once as one buffer and once split unevenly.
// Usage: make_fuzz_seeds FOLDER (the folder holding decode/ and round_trip/).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_harness.h"
#include "vectors.h"

namespace fs = std::filesystem;

namespace {

// Packs "L" and "Md,l" codes least significant bit first.
Bytes pack_codes(const char* codes, const std::string& plain) {
  Bytes out;
  long bits = 0;
  const auto put = [&](unsigned value, int width) {
    for (int i = 0; i < width; ++i, ++bits) {
      if (bits % 8 == 0) {
        out.push_back(0);
      }
      out.back() = std::uint8_t(out.back() | (((value >> i) & 1) << (bits % 8)));
    }
  };
  std::istringstream words(codes);
  std::string word;
  std::size_t pos = 0;
  while (words >> word) {
    int distance = 0;
    int length = 0;
    if (word == "L") {
      put(unsigned(std::uint8_t(plain.at(pos++))) << 1, 9);
    } else if (std::sscanf(word.c_str(), "M%d,%d", &distance, &length) == 2) {
      put(unsigned(1 + 2 * (distance - 1) + 32 * (length - 1)), 8);
      pos += std::size_t(length);
    }
  }
  return out;
}

Bytes from_hex(const char* hex) {
  Bytes b;
  unsigned byte = 0;
  int n = 0;
  while (std::sscanf(hex, " %2x%n", &byte, &n) == 1) {
    b.push_back(std::uint8_t(byte));
    hex += n;
  }
  return b;
}

struct Split {
  Bytes header;
  const char* suffix;
};

// One buffer, and buffers of 1, 3 and 7 bytes in turn.
const Split kSplits[] = {{{0}, ""}, {{3, 0, 2, 6}, "-split"}};

void write_seeds(const fs::path& folder, const char* name, const Bytes& payload) {
  fs::create_directories(folder);
  for (const Split& split : kSplits) {
    std::ofstream file(folder / (std::string(name) + split.suffix), std::ios::binary);
    file.write(reinterpret_cast<const char*>(split.header.data()),
               std::streamsize(split.header.size()));
    file.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
    if (!file) {
      std::fprintf(stderr, "cannot write the seeds of %s\n", name);
      std::exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  const fs::path root(argv[1]);
  for (const StreamVector& v : kStreamVectors) {
    const Bytes stream = v.stream != nullptr ? from_hex(v.stream) : pack_codes(v.codes, v.plain);
    write_seeds(root / "decode", v.name, stream);
    write_seeds(root / "round_trip", v.name, Bytes(v.plain.begin(), v.plain.end()));
  }
  return 0;
}
