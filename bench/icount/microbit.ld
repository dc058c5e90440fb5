/* SPDX-License-Identifier: MIT */
/* Memory of the benchmark on qemu's micro:bit (an nRF51822, a Cortex-M0):
   code and the inputs in its 256 KB of flash, the output buffer and the
   stack in its 16 KB of RAM. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
  RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 16K
}

INCLUDE sections.ld
