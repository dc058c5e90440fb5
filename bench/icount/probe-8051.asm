; SPDX-License-Identifier: MIT
; What the cycle count on the 8051 rests on, written out instruction by
; instruction so that every cycle it adds is known from the core's
; instruction timings (machine cycles of twelve clocks), for SDCC's
; assembler and its small model.
;
; mivo_bench_measure pushes the address after its own `ret` and the drive
; function's address, then calls bench_start, whose return comes back to
; that `ret`, which enters the drive function; the drive returns to the
; call of bench_stop. The counter outside takes the cycles from the first
; instruction of bench_start to the first of bench_stop: the drive's own,
; its return included, and the two returns and the call, 2 cycles each.
;
; The calibrations read the first byte of mivo_bench_rounds, its low one
; (at most 255 rounds).
;
; The STM8 is not counted: ucsim's STM8 takes the cycles of an instruction
; fetch into account, so the same loop's count moves with where it lies,
; and no loop's count follows from the manual's timings alone.
	.module probe_8051
	.optsdcc -mmcs51 --model-small
	.globl _bench_start
	.globl _bench_stop
	.globl _mivo_bench_measure
	.globl _mivo_bench_calibrate_empty
	.globl _mivo_bench_calibrate_loop
	.globl _mivo_bench_calibrate_calls
	.globl _mivo_bench_drive
	.globl _mivo_bench_rounds

	.area DSEG (DATA)
; The byte each round of the calls' calibration stores.
scratch:
	.ds 1

	.area CSEG (CODE)
_bench_start:
	ret

_bench_stop:
	ret

_mivo_bench_measure:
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

; 2 machine cycles.
_mivo_bench_calibrate_empty:
	ret

; 4 + 2n: the load (2), `djnz` (2) per round, the return (2).
_mivo_bench_calibrate_loop:
	mov r7, _mivo_bench_rounds
00002$:
	djnz r7, 00002$
	ret

; 4 + 9n: the load (2); per round a call (2) of a leaf of 4, a store (1)
; and `djnz` (2); the return (2).
_mivo_bench_calibrate_calls:
	mov r7, _mivo_bench_rounds
00003$:
	lcall leaf
	mov scratch, a
	djnz r7, 00003$
	ret
leaf:
	mov a, #0
	inc a
	ret
