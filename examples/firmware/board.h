/* SPDX-License-Identifier: MIT */
/* A board as qemu emulates it, for the bare-metal programs that run there:
   start-up, text out and the end of the emulation. A program defines
   board_main() and links one board: board.c, semihost.S and the memory map
   beside this file for the MPS2 AN385 (a Cortex-M3, over semihosting), or
   examples/firmware-riscv for RISC-V's "virt". C and C++ programs alike. */
#ifndef MIVO_EXAMPLES_BOARD_H
#define MIVO_EXAMPLES_BOARD_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The program itself, called once its memory is set up. What it returns
   ends the emulation: status 0 when true, 1 otherwise (a fault too). */
bool board_main(void);

/* What each board provides: text out, and the end of the emulation. */
void print(const char* text);
__attribute__((noreturn)) void finish(bool ok);

/* In decimal for base 10, in hexadecimal after "0x" for base 16. */
static inline void print_number(uint32_t n, unsigned base) {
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

#ifdef __cplusplus
}
#endif

#endif
