/* Memory of the benchmark on the MPS2 AN385 board: code and the inputs in
   the SSRAM at 0, where a microcontroller has its flash, the output buffer
   and the stack in the SSRAM at 0x20000000. Larger than a small part, so
   that the four inputs and their streams fit. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
  RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 64K
}

ENTRY(reset)

SECTIONS
{
  .text :
  {
    KEEP(*(.vectors))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > FLASH

  .ARM.exidx :
  {
    *(.ARM.exidx .ARM.exidx.*)
  } > FLASH

  /* The program starts without copying or zeroing anything (see main.cpp),
     so it may have no initialized data. */
  .data :
  {
    *(.data .data.*)
  } > RAM AT > FLASH
  ASSERT(SIZEOF(.data) == 0, "the benchmark may have no initialized data")

  .bss (NOLOAD) :
  {
    *(.bss .bss.* COMMON)
  } > RAM

  stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
