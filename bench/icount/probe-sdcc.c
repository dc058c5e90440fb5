/* SPDX-License-Identifier: MIT */
/* What the cycle count on the 8051 rests on, written out instruction by
 * instruction so that every cycle it adds is known from the core's
 * instruction timings (machine cycles of twelve clocks).
 *
 * mivo_bench_measure pushes the address after its own `ret` and the drive
 * function's address, then calls bench_start, whose return comes back to
 * that `ret`, which enters the drive function; the drive returns to the
 * call of bench_stop. The counter outside takes the cycles from the first
 * instruction of bench_start to the first of bench_stop: the drive's own,
 * its return included, and the two returns and the call, 2 cycles each.
 *
 * The calibrations read the first byte of mivo_bench_rounds, its low one
 * (at most 255 rounds).
 *
 * The STM8 is not counted: ucsim's STM8 takes the cycles of an instruction
 * fetch into account, so the same loop's count moves with where it lies,
 * and no loop's count follows from the manual's timings alone. */
#include <stdint.h>

/* The byte each round of the calls' calibration stores. */
uint8_t mivo_bench_scratch;

/* clang-format off */
void bench_start(void) __naked {
  __asm
    ret
  __endasm;
}

void bench_stop(void) __naked {
  __asm
    ret
  __endasm;
}

void mivo_bench_measure(void) __naked {
  __asm
    mov a, #<00001$
    push acc
    mov a, #>00001$
    push acc
    push _mivo_bench_drive
    push (_mivo_bench_drive + 1)
    lcall _bench_start
    ret
00001$:
    lcall _bench_stop
    ret
  __endasm;
}

/* 2 machine cycles. */
void mivo_bench_calibrate_empty(void) __naked {
  __asm
    ret
  __endasm;
}

/* 4 + 2n: the load (2), `djnz` (2) per round, the return (2). */
void mivo_bench_calibrate_loop(void) __naked {
  __asm
    mov r7, _mivo_bench_rounds
00001$:
    djnz r7, 00001$
    ret
  __endasm;
}

/* 4 + 9n: the load (2); per round a call (2) of a leaf of 4, a store (1)
 * and `djnz` (2); the return (2). */
void mivo_bench_calibrate_calls(void) __naked {
  __asm
    mov r7, _mivo_bench_rounds
00001$:
    lcall 00002$
    mov _mivo_bench_scratch, a
    djnz r7, 00001$
    ret
00002$:
    mov a, #0
    inc a
    ret
  __endasm;
}
/* clang-format on */
