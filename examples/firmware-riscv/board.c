/* SPDX-License-Identifier: MIT */
/* qemu's RISC-V "virt" board (rv32imc) for the program of examples/firmware:
 * text on the board's UART, and the end of the emulation through its test
 * device, status 0 when the program succeeds and 1 otherwise, a trap
 * included. start.S sets up memory and calls firmware_main(). */
#include "board.h"

/* The board's 16550 UART: the transmit register, and the line status
 * register whose bit 5 says there is room for a character. */
static volatile uint8_t* const uart = (volatile uint8_t*)0x10000000u;
enum { kUartData = 0, kUartStatus = 5, kUartRoom = 0x20 };

/* The board's test device ends the emulation: kPass with status 0, kFail
 * with the status in the upper half. */
static volatile uint32_t* const finisher = (volatile uint32_t*)0x100000u;
enum { kPass = 0x5555, kFail = 0x3333 };

void print(const char* text) {
  for (; *text != '\0'; ++text) {
    while ((uart[kUartStatus] & kUartRoom) == 0) {
    }
    uart[kUartData] = (uint8_t)*text;
  }
}

void finish(bool ok) {
  *finisher = ok ? kPass : (1u << 16) | kFail;
  for (;;) {
  }
}

/* Called by start.S. */
void firmware_main(void);
void firmware_fault(void) __attribute__((noreturn));

void firmware_main(void) { finish(board_main()); }

void firmware_fault(void) {
  print("fault\n");
  finish(false);
}
