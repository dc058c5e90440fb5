/* SPDX-License-Identifier: MIT */
/* What main.c needs of its board: text out. board.c provides it for qemu's
   MPS2 AN385 (a Cortex-M3), where the text goes to the emulator's console
   and main's return value ends the emulation as its exit status. */
#ifndef BOARD_H
#define BOARD_H

#include <stdint.h>

void board_print(const char* text);
void board_print_number(uint32_t n);

#endif
