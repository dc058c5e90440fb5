// Bare-metal firmware that unpacks splash.bmp from the listing mivo made at
// build time, one packed byte per step as a product would while it draws
// its start-up screen, and checks the bytes against the original's length
// and checksum. It reports over semihosting and ends the emulation with exit
// status 0 when everything matches and 1 otherwise, a fault included.
#include <cstdint>

#include "decoder.h"
#include "original.h"

// In semihost.S.
extern "C" std::uint32_t semihost(std::uint32_t operation, std::uintptr_t argument);

namespace {

const unsigned char packed[] = {
#include "splash.bmp.txt"
};

// 32-bit FNV-1a, as the build computed it over the original file.
constexpr std::uint32_t kFnvBasis = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

// Semihosting operations, served by the debugger, here the emulator.
constexpr std::uint32_t kWriteText = 0x04;
constexpr std::uint32_t kExit = 0x18;
// Reasons for kExit. The emulator's status is 0 for the first, 1 otherwise.
constexpr std::uint32_t kApplicationExit = 0x20026;
constexpr std::uint32_t kRunTimeError = 0x20023;

void print(const char* text) { semihost(kWriteText, reinterpret_cast<std::uintptr_t>(text)); }

void print_number(std::uint32_t n, unsigned base) {
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = "0123456789abcdef"[n % base];
    n /= base;
  } while (n != 0);
  if (base == 16) {
    *--p = 'x';
    *--p = '0';
  }
  print(p);
}

[[noreturn]] void finish(bool ok) {
  // On a 32-bit core the exit request takes the reason itself, not a
  // pointer to a parameter block.
  semihost(kExit, ok ? kApplicationExit : kRunTimeError);
  for (;;) {
  }
}

bool unpack_and_check() {
  CodecState state = {};
  std::uint8_t byte = 0;
  std::uint32_t at = 0;
  std::int32_t counted = 0;
  std::uint32_t length = 0;
  std::uint32_t hash = kFnvBasis;
  for (;;) {
    const std::uint32_t len = at < sizeof packed ? 1 : 0;
    const CodecResult r = decode_step(&state, &byte, packed + at, len, &counted);
    if (r == CODEC_OUTPUT_FULL) {
      hash = (hash ^ byte) * kFnvPrime;
      ++length;
    } else if (r == CODEC_NEED_INPUT) {
      ++at;
    } else {
      break;
    }
  }

  print_number(sizeof packed, 10);
  print(" packed bytes unpack to ");
  print_number(length, 10);
  print(" bytes, checksum ");
  print_number(hash, 16);
  print(", counted ");
  print_number(std::uint32_t(counted), 10);
  print("; the original has ");
  print_number(kOriginalLength, 10);
  print(" bytes, checksum ");
  print_number(kOriginalChecksum, 16);
  print("\n");
  return length == kOriginalLength && hash == kOriginalChecksum && std::uint32_t(counted) == length;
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
  const bool ok = unpack_and_check();
  print(ok ? "every byte matches\n" : "the bytes differ\n");
  finish(ok);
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
