#include <gtest/gtest.h>

#include <cstring>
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

// Packs codes least significant bit first, as the stream format lays them
// out; written apart from the encoder so each checks the other.
class BitPacker {
 public:
  void put(std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      if (bits_ % 8 == 0) {
        bytes_.push_back(0);
      }
      bytes_.back() = std::uint8_t(bytes_.back() | (((value >> i) & 1) << (bits_ % 8)));
      ++bits_;
    }
  }
  void literal(std::uint8_t byte) { put(std::uint32_t(byte) << 1, 9); }
  void match(int distance, int length) {
    put(1 + 2 * std::uint32_t(distance - 1) + 32 * std::uint32_t(length - 1), 8);
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  long bits_ = 0;
};

Bytes pack_codes(const char* codes, const std::string& plain) {
  BitPacker packer;
  std::istringstream words(codes);
  std::string word;
  std::size_t pos = 0;
  while (words >> word) {
    if (word == "L") {
      packer.literal(std::uint8_t(plain.at(pos++)));
    } else {
      int distance = 0;
      int length = 0;
      EXPECT_EQ(std::sscanf(word.c_str(), "M%d,%d", &distance, &length), 2) << word;
      packer.match(distance, length);
      pos += std::size_t(length);
    }
  }
  EXPECT_EQ(pos, plain.size()) << "codes do not cover the plain bytes";
  return packer.bytes();
}

Bytes vector_stream(const StreamVector& v) {
  return v.stream != nullptr ? from_hex(v.stream) : pack_codes(v.codes, v.plain);
}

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
      EXPECT_EQ(to_hex(encode(input)), to_hex(vector_stream(v))) << v.name;
      EXPECT_EQ(to_hex(encode(input, bytewise())), to_hex(vector_stream(v))) << v.name;
    }
  }
}

TEST(KnownStreams, DecoderRestoresEveryOne) {
  for (const StreamVector& v : kStreamVectors) {
    const Bytes plain = to_bytes(v.plain);
    EXPECT_EQ(to_hex(decode(vector_stream(v))), to_hex(plain)) << v.name;
    EXPECT_EQ(to_hex(decode(vector_stream(v), bytewise())), to_hex(plain)) << v.name;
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
    ASSERT_EQ(to_hex(encode(input)), to_hex(model_encode(input)))
        << "trial " << trial << " input " << std::string(input.begin(), input.end());
  }
}

// Inputs of the kinds a firmware build embeds, up to about 100 KB.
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
  for (std::size_t n = 0; n < 40; ++n) {
    inputs.push_back(random_bytes(rng, n, 2));
  }
  return inputs;
}

// Long inputs reach the steady state, where the window is full and the
// lookahead is never short, with every byte value and every length of match.
TEST(Encoder, ChoosesLikeThePlainModelOnLongInputs) {
  for (const Bytes& input : sample_inputs()) {
    ASSERT_EQ(encode(input), model_encode(input)) << "input of " << input.size();
  }
}

TEST(Codec, StreamDoesNotDependOnHowInputIsSplit) {
  std::uint32_t seed = 1;
  for (const Bytes& input : sample_inputs()) {
    const Drive one_shot = drive(encode_step, input, whole());
    for (const Splitter& split :
         {bytewise(), random_split(seed++, 7), random_split(seed++, 5000)}) {
      const Drive encoded = drive(encode_step, input, split);
      ASSERT_EQ(encoded.output, one_shot.output) << "input of " << input.size();
      const Drive decoded = drive(decode_step, one_shot.output, split);
      ASSERT_EQ(decoded.output, input) << "input of " << input.size();
    }
  }
}

TEST(Codec, CountersAddUpAndOnlyTheEncoderHoldsAByteAtDone) {
  for (const Bytes& input : sample_inputs()) {
    const Drive encoded = drive(encode_step, input, bytewise());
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

TEST(Decoder, EmptyStreamIsDoneAtOnce) {
  CodecState state{};
  std::uint8_t out = 0x5A;
  std::int32_t count = 0;
  EXPECT_EQ(decode_step(&state, &out, nullptr, 0, &count), CODEC_DONE);
  EXPECT_EQ(count, 0);
  CodecState encoder{};
  EXPECT_EQ(encode_step(&encoder, &out, nullptr, 0, &count), CODEC_DONE);
  EXPECT_EQ(count, 0);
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
    const Bytes whole_out = decode(stream);
    EXPECT_LE(whole_out.size(), 8 * stream.size());
    EXPECT_EQ(decode(stream, bytewise()), whole_out);
    EXPECT_EQ(decode(stream, random_split(std::uint32_t(trial), 9)), whole_out);
  }
}

}  // namespace
