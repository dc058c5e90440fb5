// SPDX-License-Identifier: MIT
#include "board.h"

// In semihost.S.
extern "C" std::uint32_t semihost(std::uint32_t operation, std::uintptr_t argument);

namespace {

// Semihosting operations, served by the debugger, here the emulator.
constexpr std::uint32_t kWriteText = 0x04;
constexpr std::uint32_t kExit = 0x18;
// Reasons for kExit. The emulator's status is 0 for the first, 1 otherwise.
constexpr std::uint32_t kApplicationExit = 0x20026;
constexpr std::uint32_t kRunTimeError = 0x20023;

}  // namespace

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
  finish(board_main());
}

extern "C" [[noreturn]] void fault() {
  print("fault\n");
  finish(false);
}

namespace {

// The core starts from here: the initial stack pointer, then the handlers
// of reset and the other system exceptions, which are all faults to these
// programs. Only the core reads the table.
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
