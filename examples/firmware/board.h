/* SPDX-License-Identifier: MIT */
/* The MPS2 AN385 board (a Cortex-M3) as qemu emulates it, for the
   bare-metal programs that run there: start-up, text on the debugger's
   console and the end of the emulation, all over semihosting. A program
   links board.c, semihost.S and the memory map beside them, and defines
   board_main(). C and C++ programs alike. */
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

void print(const char* text);
/* In decimal for base 10, in hexadecimal after "0x" for base 16. */
void print_number(uint32_t n, unsigned base);
__attribute__((noreturn)) void finish(bool ok);

#ifdef __cplusplus
}
#endif

#endif
