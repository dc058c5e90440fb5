/* SPDX-License-Identifier: MIT */
/* Entry of the firmware on qemu's RISC-V "virt" board, which starts the
   core at the beginning of its RAM: sets up the global pointer (the linker
   turns accesses near it into short ones), the stack and a trap handler,
   copies .data from flash, zeroes .bss and calls firmware_main. Any trap
   ends in firmware_fault. */
  .section .text.start, "ax"
  .global _start
_start:
  .option push
  .option norelax
  la gp, __global_pointer$
  .option pop
  la sp, stack_top
  la t0, trap
  .option push
  .option arch, +zicsr
  csrw mtvec, t0
  .option pop
  la t0, data_load
  la t1, data_start
  la t2, data_end
1:
  bgeu t1, t2, 2f
  lw t3, 0(t0)
  sw t3, 0(t1)
  addi t0, t0, 4
  addi t1, t1, 4
  j 1b
2:
  la t0, bss_start
  la t1, bss_end
3:
  bgeu t0, t1, 4f
  sw zero, 0(t0)
  addi t0, t0, 4
  j 3b
4:
  call firmware_main
  j firmware_fault

  /* mtvec wants an aligned handler. */
  .balign 4
trap:
  j firmware_fault
