/* SPDX-License-Identifier: MIT */
// The MPS2 AN385 board (a Cortex-M3) as qemu emulates it, for the
// bare-metal programs that run there: start-up, text on the debugger's
// console and the end of the emulation, all over semihosting. A program
// links board.cpp, semihost.S and the memory map beside them, and defines
// board_main().
#ifndef MIVO_EXAMPLES_BOARD_H
#define MIVO_EXAMPLES_BOARD_H

#include <cstdint>

// The program itself, called once its memory is set up. What it returns
// ends the emulation: status 0 when true, 1 otherwise (a fault too).
extern "C" bool board_main();

void print(const char* text);
// In decimal, or with base 16 in hexadecimal after "0x".
void print_number(std::uint32_t n, unsigned base = 10);
[[noreturn]] void finish(bool ok);

#endif
