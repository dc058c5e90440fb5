/* SPDX-License-Identifier: MIT */
/* Memory of the firmware on qemu's RISC-V "virt" board, laid out as a
   microcontroller's: code and constants at the start of the board's RAM,
   where the board starts the core, standing for flash; data and stack
   after them. Both are cut to a small part's sizes so that a firmware that
   would not fit one fails to link. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x80000000, LENGTH = 32K
  RAM (rw)   : ORIGIN = 0x80008000, LENGTH = 8K
}

ENTRY(_start)

SECTIONS
{
  .text :
  {
    KEEP(*(.text.start))
    *(.text .text.*)
    *(.rodata .rodata.* .srodata .srodata.*)
    . = ALIGN(4);
  } > FLASH

  .data :
  {
    data_start = .;
    *(.data .data.*)
    __global_pointer$ = . + 0x800;
    *(.sdata .sdata.*)
    . = ALIGN(4);
    data_end = .;
  } > RAM AT > FLASH
  data_load = LOADADDR(.data);

  .bss (NOLOAD) :
  {
    bss_start = .;
    *(.sbss .sbss.* .bss .bss.* COMMON)
    . = ALIGN(4);
    bss_end = .;
  } > RAM

  stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
