/* SPDX-License-Identifier: MIT */
/* What the instruction count on RISC-V rests on, written out instruction
   by instruction so that every count it adds is known exactly: as
   probe-arm.S, the three instructions a measurement adds are the `ret` of
   bench_start, the `jalr` into the drive function and the `jal` to
   bench_stop. No instruction here is relaxed or expanded by the tools:
   calls are written as `jal`, and the addresses are loaded outside the
   count. */
  .text
  .option norelax

  .global mivo_bench_measure
  .type mivo_bench_measure, @function
mivo_bench_measure:
  addi sp, sp, -16
  sw ra, 12(sp)
  sw s0, 8(sp)
  la s0, mivo_bench_drive
  lw s0, 0(s0)
  jal bench_start
  jalr s0
  jal bench_stop
  lw s0, 8(sp)
  lw ra, 12(sp)
  addi sp, sp, 16
  ret
  .size mivo_bench_measure, . - mivo_bench_measure

  .global bench_start
  .type bench_start, @function
bench_start:
  ret
  .size bench_start, . - bench_start

  .global bench_stop
  .type bench_stop, @function
bench_stop:
  ret
  .size bench_stop, . - bench_stop

/* 1 instruction. */
  .global mivo_bench_calibrate_empty
  .type mivo_bench_calibrate_empty, @function
mivo_bench_calibrate_empty:
  ret
  .size mivo_bench_calibrate_empty, . - mivo_bench_calibrate_empty

/* 4 + 2n: the address (two), the load, two per round, the return. */
  .global mivo_bench_calibrate_loop
  .type mivo_bench_calibrate_loop, @function
mivo_bench_calibrate_loop:
  lui a1, %hi(mivo_bench_rounds)
  addi a1, a1, %lo(mivo_bench_rounds)
  lhu a1, 0(a1)
1:
  addi a1, a1, -1
  bnez a1, 1b
  ret
  .size mivo_bench_calibrate_loop, . - mivo_bench_calibrate_loop

/* 10 + 7n: a call and a store into RAM per round, as a drive loop makes. */
  .global mivo_bench_calibrate_calls
  .type mivo_bench_calibrate_calls, @function
mivo_bench_calibrate_calls:
  addi sp, sp, -16
  sw ra, 12(sp)
  sw s0, 8(sp)
  lui s0, %hi(mivo_bench_rounds)
  addi s0, s0, %lo(mivo_bench_rounds)
  lhu s0, 0(s0)
1:
  jal leaf
  sw a0, 0(sp)
  addi s0, s0, -1
  bnez s0, 1b
  lw s0, 8(sp)
  lw ra, 12(sp)
  addi sp, sp, 16
  ret
  .size mivo_bench_calibrate_calls, . - mivo_bench_calibrate_calls

/* 3: two instructions and the return. */
  .type leaf, @function
leaf:
  li a0, 0
  addi a0, a0, 1
  ret
  .size leaf, . - leaf
