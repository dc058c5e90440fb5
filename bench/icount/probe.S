/* SPDX-License-Identifier: MIT */
/* What the instruction count rests on, written out instruction by
   instruction so that every count it adds is known exactly.

   The counter outside counts every instruction the core executes from the
   first one of bench_start up to, not including, the first one of
   bench_stop. measure() brackets one call of a drive function with the
   two, so a measurement is the drive function's own instructions (its
   return included) plus exactly three: the `bx lr` of bench_start, the
   `blx` into the drive function and the `bl` to bench_stop.

   The calibrate_* functions are drive functions of known length, which
   the benchmark measures first: each must come out at exactly its length,
   or no figure of the run is taken. All take a Job whose first word is the
   number of rounds. */
  .syntax unified
  .thumb
  .text

/* uint32_t measure(uint32_t (*drive)(Job*), Job* job) */
  .global measure
  .type measure, %function
  .thumb_func
measure:
  push {r4, lr}
  mov r4, r0
  mov r0, r1
  bl bench_start
  blx r4
  bl bench_stop
  pop {r4, pc}
  .size measure, . - measure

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
  .global calibrate_empty
  .type calibrate_empty, %function
  .thumb_func
calibrate_empty:
  bx lr
  .size calibrate_empty, . - calibrate_empty

/* 2 + 2n: a load, two per round, the return. */
  .global calibrate_loop
  .type calibrate_loop, %function
  .thumb_func
calibrate_loop:
  ldr r1, [r0]
1:
  subs r1, #1
  bne 1b
  bx lr
  .size calibrate_loop, . - calibrate_loop

/* 2 + 5n: an IT block counts its condition-failed instruction too, as the
   core executes it (as a no-op). */
  .global calibrate_it
  .type calibrate_it, %function
  .thumb_func
calibrate_it:
  ldr r1, [r0]
1:
  subs r1, #1
  ite ne
  movne r2, #1
  moveq r2, #2
  bne 1b
  bx lr
  .size calibrate_it, . - calibrate_it

/* 5 + 7n: a call and a store into RAM per round, as a drive loop makes. */
  .global calibrate_calls
  .type calibrate_calls, %function
  .thumb_func
calibrate_calls:
  push {r4, lr}
  sub sp, #8
  ldr r4, [r0]
1:
  bl leaf
  str r2, [sp]
  subs r4, #1
  bne 1b
  add sp, #8
  pop {r4, pc}
  .size calibrate_calls, . - calibrate_calls

/* 3: two instructions and the return. */
  .type leaf, %function
  .thumb_func
leaf:
  movs r2, #0
  adds r2, #1
  bx lr
  .size leaf, . - leaf
