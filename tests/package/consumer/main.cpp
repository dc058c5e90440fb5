// SPDX-License-Identifier: MIT
// Packs and unpacks a text through the installed codec, and unpacks the
// asset the build packed with the installed tool; exits 0 only when the
// stream is the expected one and both give back their originals. The
// asset's original is the file named by the first argument.
#include <mivo/decoder.h>
#include <mivo/encoder.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const unsigned char packed_asset[] = {
#include ASSET_LISTING
};

// The bytes a stream decodes to.
std::vector<unsigned char> unpack(const unsigned char* packed, std::uint32_t len) {
  std::vector<unsigned char> restored;
  CodecState state{};
  std::uint8_t out = 0;
  std::int32_t restored_len = 0;
  for (CodecResult r; (r = decode_step(&state, &out, packed, len, &restored_len)) != CODEC_DONE;) {
    if (r == CODEC_OUTPUT_FULL) {
      restored.push_back(out);
    } else {
      len = 0;
    }
  }
  return restored;
}

std::vector<unsigned char> read_file(const char* name) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(name, "rb");
  if (file != nullptr) {
    unsigned char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
      bytes.insert(bytes.end(), block, block + n);
    }
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const char text[] = "abcabcabcabcabcabc";
  const unsigned char expected[] = {0xc2, 0x88, 0x19, 0x2b, 0x5a, 0x8d, 0x05};
  unsigned char packed[32];
  std::int32_t packed_len = 0;
  CodecState state{};
  std::uint8_t out = 0;
  const auto* in = reinterpret_cast<const std::uint8_t*>(text);
  std::uint32_t len = sizeof text - 1;
  std::int32_t written = 0;
  for (CodecResult r = CODEC_NEED_INPUT; r != CODEC_DONE;) {
    r = encode_step(&state, &out, in, len, &packed_len);
    if (r == CODEC_NEED_INPUT) {
      len = 0;  // the whole text went in at once
    } else if (packed_len > written) {
      // A byte at every CODEC_OUTPUT_FULL, and the last one held at CODEC_DONE.
      packed[written++] = out;
    }
  }
  if (written != sizeof expected || std::memcmp(packed, expected, sizeof expected) != 0) {
    std::puts("unexpected stream");
    return 1;
  }
  const std::vector<unsigned char> restored = unpack(packed, std::uint32_t(written));
  if (restored.size() != sizeof text - 1 ||
      std::memcmp(restored.data(), text, sizeof text - 1) != 0) {
    std::puts("round trip failed");
    return 1;
  }
  const std::vector<unsigned char> original = read_file(argc > 1 ? argv[1] : "");
  if (original.empty() || unpack(packed_asset, sizeof packed_asset) != original) {
    std::puts("the packed asset does not unpack to its original");
    return 1;
  }
  std::puts("ok");
  return 0;
}
