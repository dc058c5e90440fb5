/* SPDX-License-Identifier: MIT */
/* Memory of the benchmark on the MPS2 AN385 board: code and the inputs in
   the SSRAM at 0, where a microcontroller has its flash, the output buffer
   and the stack in the SSRAM at 0x20000000. Larger than a small part, so
   that the four inputs and their streams fit. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
  RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 64K
}

INCLUDE sections.ld
