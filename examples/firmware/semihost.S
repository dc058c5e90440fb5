/* SPDX-License-Identifier: MIT */
/* semihost(operation, argument): hands a semihosting request to the
   debugger, here the emulator. The calling convention already puts the
   operation in r0 and its argument in r1, where the request expects them,
   and the debugger's answer comes back in r0. */
  .syntax unified
  .thumb
  .text
  .global semihost
  .type semihost, %function
  .thumb_func
semihost:
  bkpt 0xab
  bx lr
  .size semihost, . - semihost
