/* SPDX-License-Identifier: MIT */
/* The start-up of qemu's MPS2 AN385 board (a Cortex-M3): the vector table,
   the reset handler that sets up memory and calls main, and text out and
   the end of the run through semihosting, which the emulator serves. A
   real board has its vendor's start-up and a UART instead. */
#include <stdint.h>

#include "board.h"

int main(void);

/* Semihosting operations, and the reasons for ending: qemu exits with
   status 0 for the first, 1 for the other. */
enum { WRITE_TEXT = 0x04, EXIT = 0x18 };
#define APPLICATION_EXIT 0x20026u
#define RUN_TIME_ERROR 0x20023u

static void semihost(uint32_t operation, uintptr_t argument) {
  register uint32_t r0 __asm("r0") = operation;
  register uintptr_t r1 __asm("r1") = argument;
  __asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
}

void board_print(const char* text) { semihost(WRITE_TEXT, (uintptr_t)text); }

void board_print_number(uint32_t n) {
  char digits[11];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  board_print(p);
}

static __attribute__((noreturn)) void finish(int ok) {
  semihost(EXIT, ok ? APPLICATION_EXIT : RUN_TIME_ERROR);
  for (;;) {
  }
}

/* Set by mps2-an385.ld. */
extern uint32_t data_load[], data_start[], data_end[], bss_start[], bss_end[];
extern uint32_t stack_top[];

/* The entry point that mps2-an385.ld names. */
__attribute__((noreturn)) void reset(void);

void reset(void) {
  const uint32_t* from = data_load;
  uint32_t* to = data_start;
  /* cppcheck-suppress comparePointers ; the map's symbols bound one region */
  while (to < data_end) {
    *to++ = *from++;
  }
  /* cppcheck-suppress comparePointers */
  for (to = bss_start; to < bss_end;) {
    *to++ = 0;
  }
  finish(main() == 0);
}

static __attribute__((noreturn)) void fault(void) {
  board_print("fault\n");
  finish(0);
}

/* The initial stack pointer, then reset and the other system exceptions,
   every one a fault to this program. Only the core reads the table. */
struct vector_table {
  /* cppcheck-suppress unusedStructMember */
  const void* stack;
  /* cppcheck-suppress unusedStructMember */
  void (*handlers[15])(void);
};

__attribute__((section(".vectors"), used)) static const struct vector_table vectors = {
    stack_top,
    {reset, fault, fault, fault, fault, fault, fault, fault, fault, fault, fault, fault, fault,
     fault, fault}};
