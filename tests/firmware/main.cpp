// Bare-metal firmware that unpacks the two assets the build packed, one
// packed byte per step, and compares each with its original's length and
// checksum. It reports over semihosting and ends the emulation with exit
// status 0 when both match and 1 otherwise, a fault included.
#include <mivo/decoder.h>

#include <cstdint>

// In the board's semihost.S.
extern "C" std::uint32_t semihost(std::uint32_t operation, std::uintptr_t argument);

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

// Semihosting operations, served by the emulator, and the reasons for
// kExit: the emulator's status is 0 for the first, 1 otherwise.
constexpr std::uint32_t kWriteText = 0x04;
constexpr std::uint32_t kExit = 0x18;
constexpr std::uint32_t kApplicationExit = 0x20026;
constexpr std::uint32_t kRunTimeError = 0x20023;

void print(const char* text) { semihost(kWriteText, reinterpret_cast<std::uintptr_t>(text)); }

void print_number(std::uint32_t n) {
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  print(p);
}

[[noreturn]] void finish(bool ok) {
  semihost(kExit, ok ? kApplicationExit : kRunTimeError);
  for (;;) {
  }
}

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

// Set by the memory map.
extern "C" std::uint32_t data_load[], data_start[], data_end[], bss_start[], bss_end[];
extern "C" std::uint32_t stack_top[];

extern "C" [[noreturn]] void reset() {
  for (std::uint32_t *from = data_load, *to = data_start; to < data_end;) {
    *to++ = *from++;
  }
  for (std::uint32_t* to = bss_start; to < bss_end;) {
    *to++ = 0;
  }
  const bool splash_ok = unpacks_to_original("splash.bmp", splash, sizeof splash, splash_original);
  const bool notice_ok = unpacks_to_original("notice.txt", notice, sizeof notice, notice_original);
  finish(splash_ok && notice_ok);
}

extern "C" [[noreturn]] void fault() {
  print("fault\n");
  finish(false);
}

namespace {

// The core starts from here: the initial stack pointer, then the handlers
// of reset and the other system exceptions, which are all faults to this
// program. Only the core reads the table.
struct VectorTable {
  // cppcheck-suppress unusedStructMember
  const void* stack;
  // cppcheck-suppress unusedStructMember
  void (*handlers[15])();
};

__attribute__((section(".vectors"), used))
const VectorTable vectors = {stack_top,
                             {reset, fault, fault, fault, fault, fault, fault, fault, fault, fault,
                              fault, fault, fault, fault, fault}};

}  // namespace
