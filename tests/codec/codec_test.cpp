// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <type_traits>

#include "decoder.h"
#include "drive.h"
#include "encoder.h"
#include "vectors.h"

static_assert(std::is_trivial<CodecState>::value, "zeroing must be enough");
static_assert(sizeof(CodecState) == 52, "the record packs tightly");

namespace {

TEST(KnownStreams, CodesPackToTheQuotedBytes) {
  for (const StreamVector& v : kStreamVectors) {
    if (v.codes != nullptr && v.stream != nullptr) {
      EXPECT_EQ(to_hex(pack_codes(v.codes, v.plain)), to_hex(from_hex(v.stream))) << v.name;
    }
  }
}

TEST(KnownStreams, EncoderWritesEachOfItsOwn) {
  for (const StreamVector& v : kStreamVectors) {
    if (v.encoder_writes) {
      const Bytes input = to_bytes(v.plain);
      EXPECT_EQ(to_hex(encode(input, whole(), encode_step)), to_hex(vector_stream(v))) << v.name;
      EXPECT_EQ(to_hex(encode(input, bytewise(), encode_step)), to_hex(vector_stream(v))) << v.name;
    }
  }
}

TEST(KnownStreams, BestEncoderWritesEachOfItsOwn) {
  for (const BestVector& v : kBestVectors) {
    const Bytes input = to_bytes(v.plain);
    const Bytes expected = pack_codes(v.codes, v.plain);
    EXPECT_EQ(to_hex(encode(input, whole(), mivo_encode_step_best)), to_hex(expected)) << v.name;
    EXPECT_EQ(to_hex(encode(input, bytewise(), mivo_encode_step_best)), to_hex(expected)) << v.name;
  }
}

TEST(KnownStreams, DecoderRestoresEveryOne) {
  for (const StreamVector& v : kStreamVectors) {
    const Bytes plain = to_bytes(v.plain);
    EXPECT_EQ(to_hex(decode(vector_stream(v), whole(), decode_step)), to_hex(plain)) << v.name;
    EXPECT_EQ(to_hex(decode(vector_stream(v), bytewise(), decode_step)), to_hex(plain)) << v.name;
  }
}

// The choice rule stated as plainly as possible: at each position the
// lookahead La and the window fill F are what they are when the encoder
// chooses there, and every length and distance is tried.
Bytes model_encode(const Bytes& in) {
  BitPacker packer;
  const long n = long(in.size());
  long p = 0;
  while (p < n) {
    const long la = std::min(8L, n - p);
    const long f = std::min(24L, std::min(n, p + 8));
    const long longest = std::min(la, f - 8);
    long best_m = 0;
    long best_d = 0;
    for (long m = longest; m >= 1 && best_m == 0; --m) {
      for (long d = f - 8; d >= m && best_m == 0; --d) {
        bool equal = true;
        for (long i = 0; i < m; ++i) {
          equal = equal && in[std::size_t(p + i)] == in[std::size_t(p - d + i)];
        }
        if (equal) {
          best_m = m;
          best_d = d;
        }
      }
    }
    if (best_m == 0) {
      packer.literal(in[std::size_t(p)]);
      p += 1;
    } else {
      packer.match(int(best_d), int(best_m));
      p += best_m;
    }
  }
  return packer.bytes();
}

Bytes random_bytes(std::mt19937& rng, std::size_t n, int alphabet) {
  Bytes b(n);
  std::uniform_int_distribution<int> pick(0, alphabet - 1);
  for (auto& x : b) {
    x = std::uint8_t('a' + pick(rng));
  }
  return b;
}

TEST(Encoder, ChoosesLikeThePlainModelOfTheRule) {
  std::mt19937 rng(2026);
  for (int trial = 0; trial < 4000; ++trial) {
    const std::size_t n = std::size_t(trial % 301);
    const int alphabet = 1 + trial % 5;
    const Bytes input = random_bytes(rng, n, alphabet);
    ASSERT_EQ(to_hex(encode(input, whole(), encode_step)), to_hex(model_encode(input)))
        << "trial " << trial << " input " << std::string(input.begin(), input.end());
  }
}

// The first `most` bytes of the file at `path` into `bytes`; false when it
// cannot be opened.
bool read_start(const std::string& path, std::size_t most, Bytes& bytes) {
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

// Inputs of the kinds a firmware build embeds, up to about 100 KB, and the
// project's own splash screen.
std::vector<Bytes> sample_inputs() {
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

// Long inputs reach the steady state, where the window is full and the
// lookahead is never short, with every byte value and every length of match.
TEST(Encoder, ChoosesLikeThePlainModelOnLongInputs) {
  for (const Bytes& input : sample_inputs()) {
    ASSERT_EQ(encode(input, whole(), encode_step), model_encode(input))
        << "input of " << input.size();
  }
}

TEST(Encoder, HandsOverOnlyCompleteBytes) {
  // Each byte handed over at CODEC_OUTPUT_FULL must already be its final
  // value: the plain model's stream, byte for byte, proves no later bit was
  // meant for it.
  std::mt19937 rng(11);
  for (int trial = 0; trial < 200; ++trial) {
    const Bytes input = random_bytes(rng, 1 + rng() % 200, 1 + trial % 3);
    CodecState state{};
    std::uint8_t out = 0;
    Bytes handed;
    std::size_t pos = 0;
    CodecResult r;
    do {
      r = encode_step(&state, &out, input.data() + pos, pos < input.size() ? 1 : 0, nullptr);
      if (r == CODEC_OUTPUT_FULL) {
        handed.push_back(out);
        EXPECT_EQ(state.out_pos, 0u);
        EXPECT_EQ(state.out_bit, 0);
      } else if (r == CODEC_NEED_INPUT) {
        ++pos;
      }
    } while (r != CODEC_DONE);
    const Bytes model = model_encode(input);
    ASSERT_EQ(handed.size() + 1, model.size());
    EXPECT_TRUE(std::equal(handed.begin(), handed.end(), model.begin()));
  }
}

// The fewest bits any parse of `in` takes, found by a shortest-path search
// over every parse: a literal is 9 bits, a match 8 bits for any length 1 to
// 8 and any distance 1 to 16 inside what is already out, a match that runs
// into the bytes it repeats included.
std::size_t shortest_parse_bits(const Bytes& in) {
  const std::size_t n = in.size();
  std::vector<std::size_t> cost(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    std::size_t c = 9 + cost[i + 1];
    for (std::size_t d = 1; d <= 16 && d <= i; ++d) {
      for (std::size_t m = 0; m < 8 && i + m < n && in[i + m] == in[i + m - d];) {
        ++m;
        c = std::min(c, 8 + cost[i + m]);
      }
    }
    cost[i] = c;
  }
  return cost[0];
}

// The bits a stream's whole codes take, read from the codes themselves.
std::size_t code_bits(const Bytes& stream) {
  const std::size_t total = 8 * stream.size();
  std::size_t at = 0;
  for (;;) {
    const bool match = at < total && ((stream[at / 8] >> (at % 8)) & 1) != 0;
    const std::size_t width = match ? 8 : 9;
    if (total - at < width) {
      return at;
    }
    at += width;
  }
}

TEST(BestEncoder, ReachesTheShortestParseOfSmallInputs) {
  std::mt19937 rng(2027);
  for (int trial = 0; trial < 6000; ++trial) {
    const Bytes input = random_bytes(rng, std::size_t(trial % 301), 1 + trial % 4);
    const Bytes stream = encode(input, whole(), mivo_encode_step_best);
    ASSERT_EQ(code_bits(stream), shortest_parse_bits(input))
        << "trial " << trial << " input " << std::string(input.begin(), input.end());
    ASSERT_EQ(decode(stream, whole(), decode_step), input) << "trial " << trial;
  }
}

TEST(BestEncoder, ReachesTheShortestParseOfLongInputs) {
  for (const Bytes& input : sample_inputs()) {
    const Bytes stream = encode(input, whole(), mivo_encode_step_best);
    ASSERT_EQ(code_bits(stream), shortest_parse_bits(input)) << "input of " << input.size();
    ASSERT_EQ(decode(stream, bytewise(), decode_step), input) << "input of " << input.size();
    ASSERT_LE(stream.size(), encode(input, whole(), encode_step).size());
  }
}

// Real files: those of the folder MIVO_CORPUS names (a benchmark corpus,
// say), whole, else a few texts and programs that a Debian system has, in
// name order, each cut at 512 KiB so that the search stays quick.
std::vector<std::pair<std::string, Bytes>> real_files() {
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

TEST(BestEncoder, ReachesTheShortestParseOfRealFiles) {
  const std::vector<std::pair<std::string, Bytes>> files = real_files();
  if (files.empty()) {
    GTEST_SKIP() << "no files to read: set MIVO_CORPUS to a folder of sample files";
  }
  for (const auto& [name, input] : files) {
    const Bytes stream = encode(input, whole(), mivo_encode_step_best);
    EXPECT_EQ(code_bits(stream), shortest_parse_bits(input)) << name;
    EXPECT_EQ(decode(stream, whole(), decode_step), input) << name;
  }
}

TEST(Codec, StreamDoesNotDependOnHowInputIsSplit) {
  std::uint32_t seed = 1;
  for (const Bytes& input : sample_inputs()) {
    for (const CodecStep encoder : {encode_step, mivo_encode_step_best}) {
      const Drive one_shot = drive(encoder, input, whole());
      for (const Splitter& split :
           {bytewise(), random_split(seed++, 7), random_split(seed++, 5000)}) {
        const Drive encoded = drive(encoder, input, split);
        ASSERT_EQ(encoded.output, one_shot.output) << "input of " << input.size();
        const Drive decoded = drive(decode_step, one_shot.output, split);
        ASSERT_EQ(decoded.output, input) << "input of " << input.size();
      }
    }
  }
}

TEST(Codec, CountersAddUpAndOnlyTheEncoderHoldsAByteAtDone) {
  for (const Bytes& input : sample_inputs()) {
    for (const CodecStep encoder : {encode_step, mivo_encode_step_best}) {
      const Drive encoded = drive(encoder, input, bytewise());
      EXPECT_EQ(encoded.counted, std::int64_t(encoded.output.size()));
      EXPECT_EQ(encoded.held_at_done, input.empty() ? 0 : 1);
      EXPECT_EQ(encoded.full_returns + encoded.held_at_done, encoded.counted);
      EXPECT_LE(encoded.output.size(), (9 * input.size() + 7) / 8);

      const Drive decoded = drive(decode_step, encoded.output, bytewise());
      EXPECT_EQ(decoded.counted, std::int64_t(input.size()));
      EXPECT_EQ(decoded.held_at_done, 0);
      EXPECT_EQ(decoded.full_returns, decoded.counted);
    }
  }
}

TEST(Decoder, WaitsForTheLastBitOfASplitCode) {
  // C2 00 is one 9-bit literal spread over two bytes.
  CodecState state{};
  std::uint8_t out = 0;
  const std::uint8_t first = 0xC2;
  const std::uint8_t second = 0x00;
  std::int32_t count = 0;
  EXPECT_EQ(decode_step(&state, &out, &first, 1, &count), CODEC_NEED_INPUT);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(decode_step(&state, &out, &second, 1, &count), CODEC_OUTPUT_FULL);
  EXPECT_EQ(out, 'a');
  EXPECT_EQ(count, 1);
  EXPECT_EQ(decode_step(&state, &out, &second, 1, &count), CODEC_NEED_INPUT);
  EXPECT_EQ(decode_step(&state, &out, nullptr, 0, &count), CODEC_DONE);
  EXPECT_EQ(count, 1);
}

// An empty input ends a stream on the first call, with nothing produced
// and the output buffer untouched.
void expect_done_at_once(CodecStep step, const char* which) {
  CodecState state{};
  std::uint8_t out = 0x5A;
  std::int32_t count = 0;
  EXPECT_EQ(step(&state, &out, nullptr, 0, &count), CODEC_DONE) << which;
  EXPECT_EQ(count, 0) << which;
  EXPECT_EQ(out, 0x5A) << which;
}

TEST(Decoder, EmptyStreamIsDoneAtOnce) {
  expect_done_at_once(decode_step, "decode_step");
  expect_done_at_once(encode_step, "encode_step");
  expect_done_at_once(mivo_encode_step_best, "mivo_encode_step_best");
}

TEST(Decoder, DecodesEveryByteString) {
  // Damaged flash: arbitrary bytes decode to at most 8 bytes per 8 bits, the
  // same for every split.
  std::mt19937 rng(5);
  for (int trial = 0; trial < 300; ++trial) {
    Bytes stream(rng() % 400);
    for (auto& b : stream) {
      b = std::uint8_t(rng());
    }
    const Bytes whole_out = decode(stream, whole(), decode_step);
    EXPECT_LE(whole_out.size(), 8 * stream.size());
    EXPECT_EQ(decode(stream, bytewise(), decode_step), whole_out);
    EXPECT_EQ(decode(stream, random_split(std::uint32_t(trial), 9), decode_step), whole_out);
  }
}

// A record of arbitrary bytes, as firmware may hand over one it never
// zeroed: no step may reach outside the record and the buffers (the record
// and every buffer are heap blocks of their exact size, which the address
// sanitizer guards), and a stream driven from it still ends, having made a
// bounded amount of output.
TEST(Record, OfArbitraryBytesStaysInsideItsBuffersAndEnds) {
  std::mt19937 rng(13);
  for (int trial = 0; trial < 3000; ++trial) {
    const CodecStep step = trial % 3 == 0   ? decode_step
                           : trial % 3 == 1 ? encode_step
                                            : mivo_encode_step_best;
    const std::unique_ptr<CodecState> state(new CodecState);
    auto* raw = reinterpret_cast<unsigned char*>(state.get());
    for (std::size_t i = 0; i < sizeof(CodecState); ++i) {
      raw[i] = static_cast<unsigned char>(rng());
    }
    if (trial % 2 == 0) {
      // Offsets into the caller's buffers out of all range, the commonest
      // way a stray store breaks a record.
      state->in_pos %= 4;
      state->out_pos %= 2;
    }
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[1]());
    const std::size_t n = rng() % 40;
    const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[n + 1]);
    for (std::size_t i = 0; i < n; ++i) {
      in[i] = std::uint8_t(rng());
    }
    std::size_t pos = 0;
    std::int64_t produced = 0;
    CodecResult r = CODEC_NEED_INPUT;
    int calls = 0;
    for (; r != CODEC_DONE && calls < 5000; ++calls) {
      const std::uint32_t len = pos < n ? 1 : 0;
      std::int32_t count = 0;
      r = step(state.get(), out.get(), len != 0 ? in.get() + pos : nullptr, len, &count);
      produced += count;
      if (r == CODEC_NEED_INPUT) {
        ++pos;
      }
    }
    ASSERT_EQ(r, CODEC_DONE) << "trial " << trial << " did not end";
    // Whatever the record held: at most a match's and a code word's worth
    // more than a zeroed record makes of this input.
    ASSERT_LE(produced, 300 + 8 * std::int64_t(n)) << "trial " << trial;
  }
}

// Each call depends only on the record and the input: a caller that hands
// over a fresh or a poisoned output byte on every call gets the same
// results, counts and bytes as one that keeps a single byte for the whole
// stream, whatever the split.
TEST(Steps, AnswerTheSameWhateverTheOutputByteHeld) {
  std::mt19937 rng(17);
  const std::array<CodecStep, 3> steps = {encode_step, mivo_encode_step_best, decode_step};
  for (int trial = 0; trial < 3000; ++trial) {
    const int which = trial % 3;
    const Bytes input = which == 2 ? random_bytes(rng, rng() % 300, 256 - 'a')
                                   : random_bytes(rng, rng() % 300, 1 + trial % 4);
    const Splitter split = random_split(std::uint32_t(trial), 1 + trial % 9);
    CodecState kept{};
    CodecState fresh{};
    std::uint8_t out_kept = 0;
    std::size_t pos = 0;
    std::uint32_t len = input.empty() ? 0 : split(input.size());
    for (int calls = 0;; ++calls) {
      ASSERT_LT(calls, 100000);
      // Zero on even calls, a random byte on odd ones.
      std::uint8_t out_fresh = calls % 2 == 0 ? 0 : std::uint8_t(rng());
      std::int32_t count_kept = 0;
      std::int32_t count_fresh = 0;
      const CodecResult r =
          steps.at(std::size_t(which))(&kept, &out_kept, input.data() + pos, len, &count_kept);
      const CodecResult r_fresh =
          steps.at(std::size_t(which))(&fresh, &out_fresh, input.data() + pos, len, &count_fresh);
      ASSERT_EQ(r, r_fresh) << "trial " << trial << " call " << calls;
      ASSERT_EQ(count_kept, count_fresh) << "trial " << trial << " call " << calls;
      if (r == CODEC_OUTPUT_FULL || (r == CODEC_DONE && which != 2 && !input.empty())) {
        ASSERT_EQ(out_kept, out_fresh) << "trial " << trial << " call " << calls;
      }
      if (r == CODEC_DONE) {
        break;
      }
      if (r == CODEC_NEED_INPUT) {
        pos += len;
        const std::size_t left = input.size() - pos;
        len = left == 0 ? 0 : split(left);
      }
    }
  }
}

}  // namespace
