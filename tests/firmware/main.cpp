// SPDX-License-Identifier: MIT
// Bare-metal firmware that unpacks the two assets the build packed, one
// packed byte per step, and compares each with its original's length and
// checksum. It reports over semihosting and ends the emulation with exit
// status 0 when both match and 1 otherwise, a fault included.
#include <mivo/decoder.h>

#include <cstdint>

#include "board.h"

namespace {

struct Fingerprint {
  std::uint32_t length;
  std::uint32_t checksum;
};

const unsigned char splash[] = {
#include "splash.bmp.txt"
};
const Fingerprint splash_original = {
#include "splash.bmp.fingerprint"
};
const unsigned char notice[] = {
#include "notice.txt.txt"
};
const Fingerprint notice_original = {
#include "notice.txt.fingerprint"
};

// 32-bit FNV-1a, as the build computed it over the originals.
constexpr std::uint32_t kFnvBasis = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

bool unpacks_to_original(const char* name, const unsigned char* packed, std::uint32_t size,
                         const Fingerprint& original) {
  CodecState state = {};
  std::uint8_t byte = 0;
  std::uint32_t at = 0;
  std::int32_t counted = 0;
  Fingerprint unpacked = {0, kFnvBasis};
  for (;;) {
    const std::uint32_t len = at < size ? 1 : 0;
    const CodecResult r = decode_step(&state, &byte, packed + at, len, &counted);
    if (r == CODEC_OUTPUT_FULL) {
      unpacked.checksum = (unpacked.checksum ^ byte) * kFnvPrime;
      ++unpacked.length;
    } else if (r == CODEC_NEED_INPUT) {
      ++at;
    } else {
      break;
    }
  }
  const bool ok = unpacked.length == original.length && unpacked.checksum == original.checksum &&
                  std::uint32_t(counted) == unpacked.length;
  print(name);
  print(": ");
  print_number(size);
  print(" packed bytes unpack to ");
  print_number(unpacked.length);
  print(ok ? " bytes, as the original\n" : " bytes, unlike the original\n");
  return ok;
}

}  // namespace

extern "C" bool board_main() {
  const bool splash_ok = unpacks_to_original("splash.bmp", splash, sizeof splash, splash_original);
  const bool notice_ok = unpacks_to_original("notice.txt", notice, sizeof notice, notice_original);
  return splash_ok && notice_ok;
}
