/* SPDX-License-Identifier: MIT */
/* What the cycle count on the ATmega328P rests on, written out instruction
   by instruction so that every cycle it adds is known from the instruction
   set's timings (a part of up to 128 KB of flash: `call` and `ret` take
   4 cycles, `icall` 3).

   The counter outside takes the core's cycle count when the first
   instruction of bench_start is about to run and when the first one of
   bench_stop is, so a measurement is the drive function's own cycles (its
   return included) plus exactly 11: the `ret` of bench_start (4), the
   `icall` into the drive function (3) and the `call` to bench_stop (4).
   Every call is written as `call`: the build relaxes none into `rcall`.

   The calibrations are drive functions of known length in cycles, which
   the benchmark measures first; each runs mivo_bench_rounds rounds. */
  .text

  .global mivo_bench_measure
  .type mivo_bench_measure, @function
mivo_bench_measure:
  lds r30, mivo_bench_drive
  lds r31, mivo_bench_drive + 1
  call bench_start
  icall
  call bench_stop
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

/* 4 cycles. */
  .global mivo_bench_calibrate_empty
  .type mivo_bench_calibrate_empty, @function
mivo_bench_calibrate_empty:
  ret
  .size mivo_bench_calibrate_empty, . - mivo_bench_calibrate_empty

/* 7 + 4n: two loads (2 each), `sbiw` (2) and `brne` (2 taken, 1 not) per
   round, the return (4). */
  .global mivo_bench_calibrate_loop
  .type mivo_bench_calibrate_loop, @function
mivo_bench_calibrate_loop:
  lds r26, mivo_bench_rounds
  lds r27, mivo_bench_rounds + 1
1:
  sbiw r26, 1
  brne 1b
  ret
  .size mivo_bench_calibrate_loop, . - mivo_bench_calibrate_loop

/* 15 + 16n: two pushes and two loads (2 each); per round a call (4) of a
   leaf of 6, a store into RAM (2), `sbiw` (2) and `brne`; two pops (2
   each) and the return (4). */
  .global mivo_bench_calibrate_calls
  .type mivo_bench_calibrate_calls, @function
mivo_bench_calibrate_calls:
  push r28
  push r29
  lds r28, mivo_bench_rounds
  lds r29, mivo_bench_rounds + 1
1:
  call leaf
  sts scratch, r24
  sbiw r28, 1
  brne 1b
  pop r29
  pop r28
  ret
  .size mivo_bench_calibrate_calls, . - mivo_bench_calibrate_calls

/* 6: two instructions (1 each) and the return (4). */
  .type leaf, @function
leaf:
  ldi r24, 0
  inc r24
  ret
  .size leaf, . - leaf

  .lcomm scratch, 1
