/* SPDX-License-Identifier: MIT */
/* The calibrations of each core's probe, with the count each must come out
 * at: MIVO_ICOUNT_CALIBRATE(name, rounds, count) measures
 * mivo_bench_calibrate_<name> with mivo_bench_rounds set to `rounds`. The
 * counts are those the probe's comments derive, less nothing: the report
 * subtracts what the markers add before it compares them. */
#ifndef MIVO_ICOUNT_PROBE_H
#define MIVO_ICOUNT_PROBE_H

#if defined(__arm__) && __ARM_ARCH_ISA_THUMB >= 2
#define MIVO_ICOUNT_CALIBRATIONS                  \
  MIVO_ICOUNT_CALIBRATE(empty, 0, 1)              \
  MIVO_ICOUNT_CALIBRATE(loop, 1, 3 + 2 * 1)       \
  MIVO_ICOUNT_CALIBRATE(loop, 1000, 3 + 2 * 1000) \
  MIVO_ICOUNT_CALIBRATE(it, 1000, 3 + 5 * 1000)   \
  MIVO_ICOUNT_CALIBRATE(calls, 1000, 6 + 7 * 1000)
#elif defined(__arm__)
#define MIVO_ICOUNT_CALIBRATIONS                  \
  MIVO_ICOUNT_CALIBRATE(empty, 0, 1)              \
  MIVO_ICOUNT_CALIBRATE(loop, 1, 3 + 2 * 1)       \
  MIVO_ICOUNT_CALIBRATE(loop, 1000, 3 + 2 * 1000) \
  MIVO_ICOUNT_CALIBRATE(calls, 1000, 6 + 7 * 1000)
#elif defined(__riscv)
#define MIVO_ICOUNT_CALIBRATIONS                  \
  MIVO_ICOUNT_CALIBRATE(empty, 0, 1)              \
  MIVO_ICOUNT_CALIBRATE(loop, 1, 4 + 2 * 1)       \
  MIVO_ICOUNT_CALIBRATE(loop, 1000, 4 + 2 * 1000) \
  MIVO_ICOUNT_CALIBRATE(calls, 1000, 10 + 7 * 1000)
#elif defined(__AVR__)
#define MIVO_ICOUNT_CALIBRATIONS                  \
  MIVO_ICOUNT_CALIBRATE(empty, 0, 4)              \
  MIVO_ICOUNT_CALIBRATE(loop, 1, 7 + 4 * 1)       \
  MIVO_ICOUNT_CALIBRATE(loop, 1000, 7 + 4 * 1000) \
  MIVO_ICOUNT_CALIBRATE(calls, 1000, 15 + 16 * 1000)
#elif defined(__SDCC_mcs51)
#define MIVO_ICOUNT_CALIBRATIONS                \
  MIVO_ICOUNT_CALIBRATE(empty, 0, 2)            \
  MIVO_ICOUNT_CALIBRATE(loop, 1, 4 + 2 * 1)     \
  MIVO_ICOUNT_CALIBRATE(loop, 200, 4 + 2 * 200) \
  MIVO_ICOUNT_CALIBRATE(calls, 200, 4 + 9 * 200)
#else
/* The host compiles the benchmark only to check it; it runs no probe. */
#define MIVO_ICOUNT_CALIBRATIONS MIVO_ICOUNT_CALIBRATE(empty, 0, 1)
#endif

#endif
