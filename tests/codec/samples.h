/* SPDX-License-Identifier: MIT */
// Inputs and tables that several of the codec's test files use.
#ifndef MIVO_TESTS_SAMPLES_H
#define MIVO_TESTS_SAMPLES_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "decoder.h"
#include "drive.h"
#include "encoder.h"
#include "vectors.h"

inline Bytes random_bytes(std::mt19937& rng, std::size_t n, int alphabet) {
  Bytes b(n);
  std::uniform_int_distribution<int> pick(0, alphabet - 1);
  for (auto& x : b) {
    x = std::uint8_t('a' + pick(rng));
  }
  return b;
}

// The first `most` bytes of the file at `path` into `bytes`; false when it
// cannot be opened.
inline bool read_start(const std::string& path, std::size_t most, Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    return false;
  }
  bytes.clear();
  std::uint8_t block[1 << 16];
  for (std::size_t n; bytes.size() < most && (n = std::fread(block, 1, sizeof block, f)) > 0;) {
    bytes.insert(bytes.end(), block, block + std::min(n, most - bytes.size()));
  }
  std::fclose(f);
  return true;
}

// Real files: those of the folder MIVO_CORPUS names (a benchmark corpus,
// say), whole, else a few texts and programs that a Debian system has, in
// name order, each cut at 512 KiB so that the search stays quick.
inline std::vector<std::pair<std::string, Bytes>> real_files() {
  namespace fs = std::filesystem;
  const char* const corpus_folder = std::getenv("MIVO_CORPUS");
  const bool corpus = corpus_folder != nullptr;
  std::vector<fs::path> folders;
  if (corpus) {
    folders.emplace_back(corpus_folder);
  } else {
    folders = {"/usr/share/common-licenses", "/usr/bin"};
  }
  std::vector<std::pair<std::string, Bytes>> files;
  for (const fs::path& folder : folders) {
    std::error_code error;
    std::vector<fs::path> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) {
      std::error_code size_error;
      if (e.is_regular_file(size_error) && e.file_size(size_error) >= 4096) {
        names.push_back(e.path());
      }
    }
    std::sort(names.begin(), names.end());
    const std::size_t most = corpus ? names.size() : 4;
    for (std::size_t i = 0; i < names.size() && i < most; ++i) {
      Bytes bytes;
      if (read_start(names[i].string(), corpus ? SIZE_MAX : 512 << 10, bytes)) {
        files.emplace_back(names[i].string(), bytes);
      }
    }
  }
  return files;
}

// Inputs of the kinds a firmware build embeds, up to about 100 KB, and the
// project's own splash screen.
inline std::vector<Bytes> sample_inputs() {
  std::mt19937 rng(7);
  std::vector<Bytes> inputs;
  inputs.push_back(Bytes(100000, 0));
  inputs.push_back(random_bytes(rng, 100000, 256 - 'a'));
  inputs.push_back(random_bytes(rng, 60000, 3));
  Bytes text;
  const char* words[] = {"the ", "codec ", "firmware ", "font ", "glyph ", "\n", "a ", "of "};
  while (text.size() < 80000) {
    const char* w = words[rng() % 8];
    text.insert(text.end(), w, w + std::strlen(w));
  }
  inputs.push_back(text);
  Bytes image;  // rows of a bitmap: runs, repeats and noise
  for (int row = 0; row < 400; ++row) {
    for (int x = 0; x < 128; ++x) {
      image.push_back(
          std::uint8_t((x / 9 + row / 5) % 3 == 0 ? 0xFF : (rng() % 7 == 0 ? rng() : 0)));
    }
  }
  inputs.push_back(image);
  Bytes splash;
  const bool splash_read = read_start(MIVO_SPLASH_BMP, SIZE_MAX, splash);
  EXPECT_TRUE(splash_read) << MIVO_SPLASH_BMP;
  if (splash_read) {
    inputs.push_back(splash);
  }
  for (std::size_t n = 0; n < 40; ++n) {
    inputs.push_back(random_bytes(rng, n, 2));
  }
  return inputs;
}

inline constexpr std::uint8_t kPoison = 0xA5;

// cppcheck-suppress constParameter ; drawing a number changes the engine
inline Bytes random_stream(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& x : b) {
    x = std::uint8_t(rng());
  }
  return b;
}

// Plain data that compresses: runs, repeats at every distance, and noise.
// cppcheck-suppress constParameter ; drawing a number changes the engine
inline Bytes compressible(std::mt19937& rng, std::size_t n) {
  Bytes b;
  while (b.size() < n) {
    const unsigned kind = rng() % 4;
    const std::size_t run = 1 + rng() % 24;
    for (std::size_t i = 0; i < run && b.size() < n; ++i) {
      if (kind == 0 || b.size() < 16) {
        b.push_back(std::uint8_t(rng() % 4 == 0 ? rng() : 'a' + rng() % 3));
      } else if (kind == 1) {
        b.push_back(0);
      } else {
        b.push_back(b[b.size() - 1 - rng() % 16]);
      }
    }
  }
  return b;
}

using OneShot = std::uint32_t (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t);

// Each buffer call with the step whose stream it must write.
struct Encoder {
  const char* name;
  OneShot one_shot;
  mivo_buffer_call resumable;
  CodecStep step;
};

inline const Encoder kEncoders[] = {
    {"default", mivo_encode, mivo_encode_buffer, encode_step},
    {"best", mivo_encode_best, mivo_encode_buffer_best, mivo_encode_step_best},
};

// The whole stream through the one-shot call, into a buffer of exactly the
// size it asks for.
inline Bytes one_shot(OneShot fn, const Bytes& input) {
  const std::uint32_t n = fn(input.data(), std::uint32_t(input.size()), nullptr, 0);
  Bytes out(n);
  EXPECT_EQ(fn(input.data(), std::uint32_t(input.size()), out.data(), n), n);
  return out;
}

// Data a firmware embeds, in stretches of a random kind: runs of one byte,
// text of a few letters, a stretch copied from a little way back, noise.
// cppcheck-suppress constParameter ; drawing a number changes the engine
inline Bytes mixed_data(std::mt19937& rng, std::size_t n) {
  Bytes b;
  b.reserve(n);
  while (b.size() < n) {
    const std::size_t stretch = 1 + rng() % 300;
    const unsigned kind = rng() % 4;
    const unsigned alphabet = 1 + rng() % 6;
    const std::size_t back = 1 + rng() % 24;
    for (std::size_t i = 0; i < stretch && b.size() < n; ++i) {
      if (kind == 0) {
        b.push_back(std::uint8_t(alphabet));
      } else if (kind == 1) {
        b.push_back(std::uint8_t('a' + rng() % alphabet));
      } else if (kind == 2 && b.size() >= back) {
        b.push_back(b[b.size() - back]);
      } else {
        b.push_back(std::uint8_t(rng()));
      }
    }
  }
  return b;
}

#endif
