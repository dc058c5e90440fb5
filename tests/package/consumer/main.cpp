// Packs and unpacks a text through the installed codec; exits 0 only when
// the stream is the expected one and the round trip restores the text.
#include <mivo/decoder.h>
#include <mivo/encoder.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main() {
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
  char restored[32] = {};
  std::int32_t restored_len = 0;
  state = CodecState{};
  len = std::uint32_t(written);
  for (CodecResult r; (r = decode_step(&state, &out, packed, len, &restored_len)) != CODEC_DONE;) {
    if (r == CODEC_OUTPUT_FULL) {
      restored[restored_len - 1] = char(out);
    } else {
      len = 0;
    }
  }
  if (restored_len != sizeof text - 1 || std::memcmp(restored, text, sizeof text - 1) != 0) {
    std::puts("round trip failed");
    return 1;
  }
  std::puts("ok");
  return 0;
}
