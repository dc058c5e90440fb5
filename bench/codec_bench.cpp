// SPDX-License-Identifier: MIT
// Encode and decode throughput, with the codec's buffer calls driven by the
// tool's own pump loop: the input in 64 KiB blocks, the output straight into
// memory; and the one-shot calls, mivo_encode and mivo_decode, the whole
// buffer in one call. What each benchmark made is then checked through the
// tests' driver of the calling protocol, which holds every call to the
// protocol's rules; it is too strict (a heap block for every piece) to be
// what is timed.
//
//   mivo_bench [--corpus=DIR] [--file=PATH]... [benchmark flags]
//
// Generated inputs always run. --corpus (or MIVO_CORPUS) adds every file of
// a folder, --file adds single files. Throughput is counted in bytes of the
// original input in both directions, as for any other compressor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "protocol.h"
#include "pump.h"

namespace {

// Runs one stream through the encoder or the decoder exactly as pump_file
// does; `out` must be large enough.
template <BufferCall Fn>
std::size_t run_stream(const Bytes& in, Bytes& out) {
  MemorySource source(in.data(), in.size());
  MemorySink sink(out.data(), out.size());
  const PumpResult r = pump(Fn, source, sink);
  return r.error == PumpError::none ? std::size_t(sink.written()) : 0;
}

// The stream of `input` and what `packed` decodes to, each through the
// protocol's driver, in the pump's 64 KiB blocks; empty when a call broke
// a rule of the protocol.
Bytes checked_stream(const Bytes& input) {
  try {
    return run_buffer(mivo_encode_buffer, input, fixed_size(1u << 16), fixed_size(1u << 16)).output;
  } catch (const ProtocolError&) {
    return {};
  }
}

bool restores(const Bytes& packed, const Bytes& input) {
  try {
    return run_buffer(mivo_decode_buffer, packed, fixed_size(1u << 16), fixed_size(1u << 16))
               .output == input;
  } catch (const ProtocolError&) {
    return false;
  }
}

// Worst case: every byte a 9-bit literal.
std::size_t packed_bound(std::size_t n) { return n + n / 8 + 1; }

void bench_encode(benchmark::State& st, const Bytes& input) {
  Bytes out(packed_bound(input.size()));
  std::size_t packed = 0;
  while (st.KeepRunning()) {
    packed = run_stream<mivo_encode_buffer>(input, out);
    benchmark::DoNotOptimize(out.data());
  }
  out.resize(packed);
  if (out != checked_stream(input) || !restores(out, input)) {
    st.SkipWithError("the stream is not the protocol's, or does not restore the input");
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(input.size()));
  st.counters["ratio"] = input.empty() ? 0.0 : double(packed) / double(input.size());
}

// mivo_encode into a buffer of the bound's size; its stream must be the
// resumable call's, byte for byte.
void bench_one_shot(benchmark::State& st, const Bytes& input) {
  Bytes out(packed_bound(input.size()));
  std::size_t packed = 0;
  while (st.KeepRunning()) {
    packed = mivo_encode(input.data(), std::uint32_t(input.size()), out.data(),
                         std::uint32_t(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  out.resize(packed);
  if (out != checked_stream(input)) {
    st.SkipWithError("the stream is not the resumable call's");
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(input.size()));
}

void bench_decode(benchmark::State& st, const Bytes& input) {
  Bytes packed(packed_bound(input.size()));
  packed.resize(run_stream<mivo_encode_buffer>(input, packed));
  Bytes out(input.size() + 1);
  std::size_t restored = 0;
  while (st.KeepRunning()) {
    restored = run_stream<mivo_decode_buffer>(packed, out);
    benchmark::DoNotOptimize(out.data());
  }
  if (restored != input.size() || !std::equal(input.begin(), input.end(), out.begin())) {
    st.SkipWithError("the stream does not restore the input");
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(input.size()));
}

// The whole stream in one call into a buffer of the decoded size, as a
// firmware fills its RAM from flash.
void bench_mivo_decode(benchmark::State& st, const Bytes& input) {
  Bytes packed(packed_bound(input.size()));
  packed.resize(run_stream<mivo_encode_buffer>(input, packed));
  Bytes out(input.size());
  std::uint32_t restored = 0;
  while (st.KeepRunning()) {
    restored = mivo_decode(packed.data(), std::uint32_t(packed.size()), out.data(),
                           std::uint32_t(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  if (restored != input.size() || out != input) {
    st.SkipWithError("the stream does not restore the input");
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(input.size()));
}

constexpr std::size_t kGenerated = 1 << 20;

// cppcheck-suppress constParameter ; drawing a number changes the engine
Bytes text_like(std::mt19937& rng) {
  static const char* const words[] = {
      "the ",  "of ",    "and ",  "a ",      "to ",      "in ",     "is ",    "font ",
      "glyph", "width ", "pixel", "sample ", "bank, ",   "frame. ", "\n",     "The ",
      "data ", "table ", "flash", "byte ",   "height: ", "0x1f, ",  "value ", "it "};
  Bytes b;
  b.reserve(kGenerated);
  while (b.size() < kGenerated) {
    const char* w = words[rng() % (sizeof words / sizeof words[0])];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(kGenerated);
  return b;
}

// Records of a table or an instruction stream: small counters, flags, a few
// recurring opcodes and some noise, little-endian.
// cppcheck-suppress constParameter ; drawing a number changes the engine
Bytes binary_like(std::mt19937& rng) {
  static const std::uint8_t opcodes[] = {0x48, 0x89, 0x8b, 0xe8, 0x0f, 0x85, 0xc3, 0x41};
  Bytes b;
  b.reserve(kGenerated);
  for (std::uint32_t i = 0; b.size() < kGenerated; ++i) {
    const std::uint32_t fields[] = {i, i * 16, std::uint32_t(rng() % 64), i % 3};
    for (const std::uint32_t f : fields) {
      for (int k = 0; k < 4; ++k) {
        b.push_back(std::uint8_t(f >> (8 * k)));
      }
    }
    for (int k = 0; k < 4; ++k) {
      b.push_back(rng() % 4 == 0 ? std::uint8_t(rng()) : opcodes[rng() % 8]);
    }
  }
  b.resize(kGenerated);
  return b;
}

// cppcheck-suppress constParameter ; drawing a number changes the engine
Bytes random_bytes(std::mt19937& rng) {
  Bytes b(kGenerated);
  for (auto& x : b) {
    x = std::uint8_t(rng());
  }
  return b;
}

bool read_file(const std::string& path, Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    return false;
  }
  bytes.clear();
  std::uint8_t block[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
    bytes.insert(bytes.end(), block, block + n);
  }
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// The regular files of a folder, sorted by name; none if it cannot be read.
std::vector<std::string> folder_files(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name[0] != '.') {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Inputs live for the whole run; benchmarks refer to them.
std::vector<std::pair<std::string, Bytes>>& inputs() {
  static std::vector<std::pair<std::string, Bytes>> all;
  return all;
}

bool add_file(const std::string& label, const std::string& path) {
  Bytes bytes;
  if (!read_file(path, bytes)) {
    std::fprintf(stderr, "mivo_bench: cannot read %s\n", path.c_str());
    return false;
  }
  inputs().emplace_back(label, std::move(bytes));
  return true;
}

const char* flag_value(const char* arg, const char* name) {
  const std::size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 && arg[n] == '=' ? arg + n + 1 : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string corpus;
  if (const char* env = std::getenv("MIVO_CORPUS")) {
    corpus = env;
  }
  std::vector<std::string> files;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (const char* v = flag_value(argv[i], "--corpus")) {
      corpus = v;
    } else if (const char* f = flag_value(argv[i], "--file")) {
      files.emplace_back(f);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }

  std::mt19937 rng(2024);
  inputs().emplace_back("gen/text", text_like(rng));
  inputs().emplace_back("gen/binary", binary_like(rng));
  inputs().emplace_back("gen/zeros", Bytes(kGenerated, 0));
  inputs().emplace_back("gen/random", random_bytes(rng));
  if (!corpus.empty()) {
    const std::vector<std::string> names = folder_files(corpus);
    if (names.empty()) {
      std::fprintf(stderr, "mivo_bench: no files in %s\n", corpus.c_str());
      return 1;
    }
    for (const std::string& name : names) {
      // Notes about the corpus are not part of it.
      const bool note = name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0;
      std::string path = corpus;
      path += '/';
      path += name;
      if (!note && !add_file("corpus/" + name, path)) {
        return 1;
      }
    }
  }
  for (const std::string& f : files) {
    const std::size_t slash = f.find_last_of('/');
    if (!add_file("file/" + (slash == std::string::npos ? f : f.substr(slash + 1)), f)) {
      return 1;
    }
  }

  for (const auto& [label, bytes] : inputs()) {
    const Bytes& b = bytes;
    benchmark::RegisterBenchmark(("encode/" + label).c_str(), [&b](benchmark::State& st) {
      bench_encode(st, b);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("mivo_encode/" + label).c_str(), [&b](benchmark::State& st) {
      bench_one_shot(st, b);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("decode/" + label).c_str(), [&b](benchmark::State& st) {
      bench_decode(st, b);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("mivo_decode/" + label).c_str(), [&b](benchmark::State& st) {
      bench_mivo_decode(st, b);
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
