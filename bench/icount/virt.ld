/* SPDX-License-Identifier: MIT */
/* Memory of the benchmark on qemu's RISC-V "virt" board, laid out as a
   microcontroller's: code and the inputs at the start of the board's RAM,
   where the board starts the core, standing for flash; data and stack
   after them. Larger than a small part, so that the four inputs and their
   streams fit. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x80000000, LENGTH = 256K
  RAM (rw)   : ORIGIN = 0x80040000, LENGTH = 64K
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
