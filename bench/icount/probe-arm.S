/* SPDX-License-Identifier: MIT */
/* What the instruction count on Cortex-M rests on, written out instruction
   by instruction so that every count it adds is known exactly.

   The counter outside counts every instruction the core executes from the
   first one of bench_start up to, not including, the first one of
   bench_stop. mivo_bench_measure() brackets one call of the drive function
   in mivo_bench_drive with the two, so a measurement is the drive
   function's own instructions (its return included) plus exactly three:
   the `bx lr` of bench_start, the `blx` into the drive function and the
   `bl` to bench_stop.

   The calibrations are drive functions of known length, which the
   benchmark measures first: each must come out at exactly its length, or
   no figure of the run is taken. Each runs mivo_bench_rounds rounds. */
  .syntax unified
  .thumb
  .text

  .global mivo_bench_measure
  .type mivo_bench_measure, %function
  .thumb_func
mivo_bench_measure:
  push {r4, lr}
  ldr r4, =mivo_bench_drive
  ldr r4, [r4]
  bl bench_start
  blx r4
  bl bench_stop
  pop {r4, pc}
  .size mivo_bench_measure, . - mivo_bench_measure
  .ltorg

  .global bench_start
  .type bench_start, %function
  .thumb_func
bench_start:
  bx lr
  .size bench_start, . - bench_start

  .global bench_stop
  .type bench_stop, %function
  .thumb_func
bench_stop:
  bx lr
  .size bench_stop, . - bench_stop

/* 1 instruction. */
  .global mivo_bench_calibrate_empty
  .type mivo_bench_calibrate_empty, %function
  .thumb_func
mivo_bench_calibrate_empty:
  bx lr
  .size mivo_bench_calibrate_empty, . - mivo_bench_calibrate_empty

/* 3 + 2n: the address, the load, two per round, the return. */
  .global mivo_bench_calibrate_loop
  .type mivo_bench_calibrate_loop, %function
  .thumb_func
mivo_bench_calibrate_loop:
  ldr r1, =mivo_bench_rounds
  ldrh r1, [r1]
1:
  subs r1, #1
  bne 1b
  bx lr
  .size mivo_bench_calibrate_loop, . - mivo_bench_calibrate_loop
  .ltorg

#if __ARM_ARCH_ISA_THUMB >= 2
/* 3 + 5n: an IT block counts its condition-failed instruction too, as the
   core executes it (as a no-op). Thumb-2 only. */
  .global mivo_bench_calibrate_it
  .type mivo_bench_calibrate_it, %function
  .thumb_func
mivo_bench_calibrate_it:
  ldr r1, =mivo_bench_rounds
  ldrh r1, [r1]
1:
  subs r1, #1
  ite ne
  movne r2, #1
  moveq r2, #2
  bne 1b
  bx lr
  .size mivo_bench_calibrate_it, . - mivo_bench_calibrate_it
  .ltorg
#endif

/* 6 + 7n: a call and a store into RAM per round, as a drive loop makes. */
  .global mivo_bench_calibrate_calls
  .type mivo_bench_calibrate_calls, %function
  .thumb_func
mivo_bench_calibrate_calls:
  push {r4, lr}
  sub sp, #8
  ldr r4, =mivo_bench_rounds
  ldrh r4, [r4]
1:
  bl leaf
  str r2, [sp]
  subs r4, #1
  bne 1b
  add sp, #8
  pop {r4, pc}
  .size mivo_bench_calibrate_calls, . - mivo_bench_calibrate_calls
  .ltorg

/* 3: two instructions and the return. */
  .type leaf, %function
  .thumb_func
leaf:
  movs r2, #0
  adds r2, #1
  bx lr
  .size leaf, . - leaf
