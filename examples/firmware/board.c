/* SPDX-License-Identifier: MIT */
/* The MPS2 AN385 board: semihosting for text and the exit, and the start-up. */
#include "board.h"

/* In semihost.S. */
uint32_t semihost(uint32_t operation, uintptr_t argument);

/* Semihosting operations, served by the debugger, here the emulator. */
enum { kWriteText = 0x04, kExit = 0x18 };
/* Reasons for kExit. The emulator's status is 0 for the first, 1 otherwise. */
#define APPLICATION_EXIT 0x20026u
#define RUN_TIME_ERROR 0x20023u

void print(const char* text) { semihost(kWriteText, (uintptr_t)text); }

void finish(bool ok) {
  /* On a 32-bit core the exit request takes the reason itself, not a
     pointer to a parameter block. */
  semihost(kExit, ok ? APPLICATION_EXIT : RUN_TIME_ERROR);
  for (;;) {
  }
}

/* Set by the memory map. */
extern uint32_t data_load[], data_start[], data_end[], bss_start[], bss_end[];
extern uint32_t stack_top[];

__attribute__((noreturn)) void reset(void);
__attribute__((noreturn)) void fault(void);

/* Each pair of the memory map's symbols bounds one region, which the
   checker cannot know: to it they are separate arrays. */
void reset(void) {
  const uint32_t* from = data_load;
  uint32_t* to = data_start;
  /* cppcheck-suppress comparePointers */
  while (to < data_end) {
    *to++ = *from++;
  }
  /* cppcheck-suppress comparePointers */
  for (to = bss_start; to < bss_end;) {
    *to++ = 0;
  }
  finish(board_main());
}

void fault(void) {
  print("fault\n");
  finish(false);
}

/* The core starts from here: the initial stack pointer, then the handlers
   of reset and the other system exceptions, which are all faults to these
   programs. Only the core reads the table. */
struct VectorTable {
  /* cppcheck-suppress unusedStructMember */
  const void* stack;
  /* cppcheck-suppress unusedStructMember */
  void (*handlers[15])(void);
};

__attribute__((section(".vectors"), used)) static const struct VectorTable vectors = {
    stack_top,
    {reset, fault, fault, fault, fault, fault, fault, fault, fault, fault, fault, fault, fault,
     fault, fault}};
