/* SPDX-License-Identifier: MIT */
/* Private to the codec's sources: every choice the codec makes by platform.
 * Each switch is 0 or 1, may be set from the command line
 * (-DMIVO_WORDS=0), and is on only where its path is built and tested;
 * the host test suite builds every call with each switch off as well, so
 * every path a target compiles runs on the host. A path for one more core
 * goes here as a switch of its own, with the figure that earns it, and
 * into the codec's sources under that switch. A combination that cannot
 * work stops the build with an #error at the end of this file.
 *
 * The path each core takes by default (1 on, 0 off):
 *
 *   core                         WORDS VECTOR BRANCH FAST  WINDOW FAST  ONE
 *                                      SEARCH FREE   LOOP  WORDS  CODES LOOP
 *   host x86-64, GCC or Clang      1     1      1     1     1      0     0
 *   Cortex-M3 and up               1     0      0     1     1      0     0
 *   Cortex-M0                      0     0      0     1     1      1     0
 *   RISC-V rv32imc, rv32ec         0     0      0     1     1      0     0
 *   AVR                            0     0      0     1     1      0     1
 *   8051, STM8 (SDCC)              0     0      0     0     0      0     0
 *   WebAssembly, -msimd128         1     1      0     1     1      0     0
 *   WebAssembly without it         1     0      0     1     1      0     0
 *
 * The host's test suite runs the columns of Cortex-M3, Cortex-M0, RISC-V,
 * AVR and SDCC as builds of their own (tests/CMakeLists.txt), and the
 * fuzzers run each of them too (fuzz/CMakeLists.txt). */
#ifndef MIVO_CODEC_PLATFORM_H
#define MIVO_CODEC_PLATFORM_H

#include <stdint.h>

/* The helpers of a call are forced inline where GCC and Clang would not
 * inline them by themselves at -Os, so that each call gets a copy with its
 * rule folded in; the few that do better out of line (mivo_follow_pairs,
 * mivo_run_fast) are kept there, once in each source that uses them.
 * Other compilers are asked nothing: SDCC would copy a search into every
 * place that calls it. */
#if defined(__GNUC__)
#define MIVO_INLINE static inline __attribute__((always_inline))
#define MIVO_NOINLINE static __attribute__((noinline, unused))
#else
#define MIVO_INLINE static
#define MIVO_NOINLINE static
#endif

/* A branch whose two sides are to stay apart. Clang folds two short sides
 * that end alike into one, with conditional moves where they differ,
 * unless it is told the branch is predictable; in the fast loop that put
 * the history search on the path from one position to the next. x86-64,
 * the buffer encoder of a Clang build against GCC's, interleaved rounds
 * (bench/compare-builds.sh), corpus / 64 MiB mix: 0.78 / 0.75 of GCC's
 * speed folded, 1.02 / 1.03 kept. GCC keeps such a branch as written, and
 * its code is the same either way. */
#if defined(__clang__)
#define MIVO_KEEP_BRANCH(x) __builtin_expect((x), 1)
#else
#define MIVO_KEEP_BRANCH(x) (x)
#endif

/* GCC or Clang on a core whose first byte in memory is a word's low one. */
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define MIVO_GNU_LITTLE_ENDIAN 1
#else
#define MIVO_GNU_LITTLE_ENDIAN 0
#endif

/* Words: the core loads and stores a 32-bit word at any address in one
 * instruction, and counts trailing zeros in one or two (Cortex-M3 and up,
 * x86). mivo_decode and mivo_decode_buffer then decode in words between
 * the ends of their buffers, and the encoder's fast loop searches the
 * history a word at a time. Elsewhere (Cortex-M0, AVR, RISC-V, the SDCC targets,
 * big-endian cores) a word would be built from bytes, and the code at a
 * time is the smaller code. Cortex-M3, instructions per byte (splash /
 * text / random / zeros), with words and without: mivo_decode 6.4 / 10.4 /
 * 8.7 / 2.9 against 17.1 / 25.3 / 20.9 / 13.0, mivo_encode 36.0 / 54.9 /
 * 46.8 / 11.5 against 133.5 / 351.4 / 386.7 / 17.5. AArch64 would
 * qualify but is not built and run here, so it stays off.
 * WebAssembly loads a word at any address and counts trailing zeros in one
 * instruction too: in chromium, mivo_encode of 1 MiB of text runs 5 times
 * as fast with words as without. */
#ifndef MIVO_WORDS
#if MIVO_GNU_LITTLE_ENDIAN && (defined(__ARM_FEATURE_UNALIGNED) || defined(__x86_64__) || \
                               defined(__i386__) || defined(__wasm__))
#define MIVO_WORDS 1
#else
#define MIVO_WORDS 0
#endif
#endif

/* Vector search: the encoder's fast loop compares all sixteen history
 * bytes with the next one in one vector instruction, SSE2's on x86 and
 * SIMD128's on WebAssembly (-msimd128). x86-64, English text through
 * mivo_encode_buffer: 115-130 MB/s with it, 90 MB/s with the word search;
 * in chromium, mivo_encode of 1 MiB of text twice as fast as words. Needs
 * MIVO_WORDS. Its first name, MIVO_SSE2, is still taken for it from a
 * build that sets that one. */
#ifndef MIVO_VECTOR_SEARCH
#if defined(MIVO_SSE2)
#define MIVO_VECTOR_SEARCH MIVO_SSE2
#elif MIVO_WORDS && (defined(__SSE2__) || defined(__wasm_simd128__))
#define MIVO_VECTOR_SEARCH 1
#else
#define MIVO_VECTOR_SEARCH 0
#endif
#endif

/* Fast loop: the encoder's buffer calls and one-shot calls encode the
 * positions whose 24 bytes all lie in memory in a loop of their own
 * (codec/encoder_fast.h). With the word or the vector search it is a
 * function of its own in each call's source (mivo_run_fast), where it has
 * every register to itself; without them GCC and Clang inline it into the
 * call. Another compiler would keep it a function of its own, and SDCC's
 * 8051 port keeps its seven pointers and its locals in internal RAM
 * beside the call's: mivo_encode would need 121 + 26 bytes where 120 are
 * free, and would not link. Without it the careful path, a code at a
 * time, serves every position. x86-64, GCC -O2, mivo_encode_buffer in
 * 64 KiB pieces of text, with neither words nor the vector search, as
 * Cortex-M0, AVR and RISC-V compile it: 57 MB/s with the fast loop,
 * 44 MB/s without. */
#ifndef MIVO_FAST_LOOP
#if defined(__GNUC__)
#define MIVO_FAST_LOOP 1
#else
#define MIVO_FAST_LOOP 0
#endif
#endif

/* Branch-free select: a core that guesses every branch and pays some 15
 * cycles for a wrong guess stores a literal's byte and a one-byte match's
 * without a branch in the decoder's word loop, since which of the two
 * comes next is a coin toss in text. x86-64, mivo_decode_buffer in 64 KiB
 * blocks: alice29.txt 186 -> 449 MB/s, obj2 253 -> 459, ptt5 833 -> 1329,
 * kennedy.xls 1454 -> 1411. A microcontroller pays a cycle or two for a
 * branch and one for every instruction, so there it branches (Cortex-M3's
 * counts above). Needs MIVO_WORDS. */
#ifndef MIVO_BRANCH_FREE
#if MIVO_WORDS && (defined(__x86_64__) || defined(__i386__))
#define MIVO_BRANCH_FREE 1
#else
#define MIVO_BRANCH_FREE 0
#endif
#endif

/* Fast codes: where the core has no words, mivo_decode decodes the middle
 * of a stream a code at a time with no check of either buffer per code,
 * the number of codes that cannot run past either end being counted once
 * for many, and each code read with two multiplications in place of a
 * variable shift. mivo_decode per output byte (splash / text / random /
 * zeros, bench/icount), the careful loop alone -> with fast codes:
 *   Cortex-M0 (on): 25.1 / 36.2 / 27.5 / 19.5 -> 12.7 / 21.5 / 19.0 / 8.0
 *                   instructions; 152 -> 276 B of code, 32 B of stack
 *   ATmega328P:     82.4 / 126.8 / 109.8 / 54.7 -> 29.3 / 44.5 / 42.3 /
 *                   20.3 cycles; 456 -> 812 B
 *   rv32imc:        17.6 / 26.7 / 22.8 / 13.1 -> 11.5 / 19.1 / 17.7 / 7.5
 *                   instructions; 168 -> 364 B
 * On by default where the call stays inside its goals of code and stack
 * (Cortex-M0: 320 B, 32 B); AVR takes the one loop below, and RISC-V
 * (220 B) keeps the careful loop unless a firmware with flash to spare
 * asks for it with -DMIVO_FAST_CODES=1. SDCC keeps the careful loop too.
 * Needs MIVO_WORDS off: the words take that stretch. */
#ifndef MIVO_FAST_CODES
#if !MIVO_WORDS && defined(__GNUC__) && defined(__ARM_ARCH_6M__)
#define MIVO_FAST_CODES 1
#else
#define MIVO_FAST_CODES 0
#endif
#endif

/* One loop: mivo_decode decodes the whole stream in one loop, a code at
 * a time as the fast codes read them, with every bound a pointer (two
 * bytes on an 8-bit core, where a count is four) and one check of the
 * input per code, for a core whose registers are bytes, where the careful
 * loop and the fast codes together overrun the call's goal of 500 B.
 * ATmega328P, mivo_decode's cycles per output byte (splash / text /
 * random / zeros): 82.4 / 126.8 / 109.8 / 54.7 in the careful loop, 30.3 /
 * 46.5 / 40.7 / 20.6 in the one loop, in 388 B of code against 456 B
 * (812 B with the fast codes) and 16 B of stack. Takes the place of the
 * words and the fast codes. The same loop reads a stream in flash for
 * mivo_decode_P (below): 28.3 / 42.5 / 36.5 / 19.8 cycles a byte, in
 * 376 B. */
#ifndef MIVO_ONE_LOOP
#if defined(__GNUC__) && defined(__AVR__)
#define MIVO_ONE_LOOP 1
#else
#define MIVO_ONE_LOOP 0
#endif
#endif

/* Program memory: on AVR, flash lies in an address space of its own,
 * which an ordinary pointer does not reach (avr-libc's PROGMEM); a stream
 * kept there is read with LPM, as pgm_read_byte reads it, so the stream
 * must lie in the first 64 KiB of flash. LPM with post-increment takes
 * the byte and moves the pointer on in one instruction (3 cycles, where
 * LD from RAM takes 2), which pgm_read_byte's form, a plain LPM from Z,
 * leaves to a separate addition. Elsewhere flash is read as memory. */
#ifndef MIVO_PROGMEM_LPM
#if defined(__GNUC__) && defined(__AVR__)
#define MIVO_PROGMEM_LPM 1
#else
#define MIVO_PROGMEM_LPM 0
#endif
#endif

#if MIVO_PROGMEM_LPM
/* The byte of program memory at *p; moves *p on by one. */
MIVO_INLINE uint8_t mivo_progmem_next(const uint8_t** p) {
  uint8_t b;
  __asm__("lpm %0, Z+" : "=r"(b), "+z"(*p));
  return b;
}

/* The byte of program memory at p. */
MIVO_INLINE uint8_t mivo_progmem_at(const uint8_t* p) {
  uint8_t b;
  __asm__("lpm %0, Z" : "=r"(b) : "z"(p));
  return b;
}
#else
/* Macros rather than functions: SDCC keeps a static function in every
 * object whose source includes this header, called or not. */
#define mivo_progmem_next(p) (*(*(p))++)
#define mivo_progmem_at(p) (*(p))
#endif

/* Window words: the window opens the record, which is aligned as its
 * 32-bit fields are, so with GCC or Clang four of its bytes at a multiple
 * of 4 from its start load as one word even on a core without unaligned
 * access (on AVR nothing is aligned and a word is built from bytes
 * anyway), and the steps search and shift it a word at a time.
 * Cortex-M3, encode_step's instructions per byte (splash / text / random /
 * zeros): 153.7 / 307.4 / 305.1 / 53.1 in words, 279.6 / 711.4 / 793.4 /
 * 60.0 a byte at a time. SDCC's cores build a word from bytes, so there
 * the step goes a byte at a time, in less code. */
#ifndef MIVO_WINDOW_WORDS
#define MIVO_WINDOW_WORDS MIVO_GNU_LITTLE_ENDIAN
#endif

#if MIVO_WINDOW_WORDS
/* The four bytes from p, a multiple of 4 from the start of the window. */
MIVO_INLINE uint32_t mivo_load_aligned32(const uint8_t* p) {
  uint32_t w;
  __builtin_memcpy(&w, __builtin_assume_aligned(p, __alignof__(uint32_t)), sizeof w);
  return w;
}

MIVO_INLINE void mivo_store_aligned32(uint8_t* p, uint32_t w) {
  __builtin_memcpy(__builtin_assume_aligned(p, __alignof__(uint32_t)), &w, sizeof w);
}
#endif

#if MIVO_WINDOW_WORDS || MIVO_WORDS
/* 0x80 in every byte of x that is zero, and nothing else: exact, since no
 * borrow or carry crosses from one byte into the next. */
MIVO_INLINE uint32_t mivo_zero_bytes_exact(uint32_t x) {
  return ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x) & 0x80808080u;
}
#endif

#if MIVO_WORDS
/* Non-zero when some byte of x is zero, in fewer operations: its flags are
 * exact only up to the lowest one (a borrow runs upwards, from a zero
 * byte), so the lowest flag names the lowest zero byte. */
MIVO_INLINE uint32_t mivo_zero_bytes_lowest(uint32_t x) {
  return (x - 0x01010101u) & ~x & 0x80808080u;
}

/* The four bytes from p, at any address, the first in the low bits. */
MIVO_INLINE uint32_t mivo_load32(const uint8_t* p) {
  uint32_t w;
  __builtin_memcpy(&w, p, sizeof w);
  return w;
}

/* Stores the low four bytes of w at p, at any address. */
MIVO_INLINE void mivo_store32(uint8_t* p, uint32_t w) { __builtin_memcpy(p, &w, sizeof w); }

/* The index of the lowest byte of x that holds a set bit (x not 0). */
MIVO_INLINE int mivo_lowest_byte(uint32_t x) { return __builtin_ctz(x) >> 3; }
#endif

/* Combinations that cannot work. */
#if (MIVO_WORDS || MIVO_WINDOW_WORDS) && !MIVO_GNU_LITTLE_ENDIAN
#error "MIVO_WORDS and MIVO_WINDOW_WORDS need GCC or Clang on a little-endian core"
#endif
#if defined(MIVO_SSE2) && MIVO_SSE2 != MIVO_VECTOR_SEARCH
#error "MIVO_SSE2 is the old name of MIVO_VECTOR_SEARCH: set one of them"
#endif
#if MIVO_VECTOR_SEARCH && !MIVO_WORDS
#error "MIVO_VECTOR_SEARCH needs MIVO_WORDS: it measures a match a word at a time"
#endif
#if MIVO_VECTOR_SEARCH && !defined(__SSE2__) && !defined(__wasm_simd128__)
#error "MIVO_VECTOR_SEARCH needs SSE2 (x86) or SIMD128 (WebAssembly, -msimd128)"
#endif
#if MIVO_BRANCH_FREE && !MIVO_WORDS
#error "MIVO_BRANCH_FREE needs MIVO_WORDS: it is a way of the decoder's word loop"
#endif
#if MIVO_FAST_CODES && MIVO_WORDS
#error "MIVO_FAST_CODES needs MIVO_WORDS off: the words decode that stretch"
#endif
#if MIVO_ONE_LOOP && (MIVO_WORDS || MIVO_FAST_CODES)
#error "MIVO_ONE_LOOP takes the place of MIVO_WORDS and MIVO_FAST_CODES: set those off"
#endif

#endif
