/* SPDX-License-Identifier: MIT */
/* The instruction- and cycle-count benchmark, the same C on every core:
 * drives the codec over four inputs held in read-only memory, each drive
 * bracketed by the markers that the counter outside looks for (the core's
 * probe: probe-arm.S, probe-riscv.S, probe-avr.S, probe-8051.asm).
 *
 * It prints one line per measurement, in the order of the measurements,
 * which the counter pairs with its counts:
 *   calibrate <name> <count expected> ok
 *   decode <loop or call> <input> <output bytes> ok|bad
 *   encode <step or call> <input> <input bytes> ok|bad
 * "ok" means the output was exactly the original (decoding) or exactly the
 * stream the host's mivo made (encoding). It then ends the run with status 0
 * if every output was right and 1 otherwise, a fault included.
 *
 * The core's build says what it measures and how its memory is reached:
 *   MIVO_ICOUNT_EVERY_CALL   1: every call of the codec; 0: the four the
 *                            other cores are compared on (mivo_decode,
 *                            decode_step, mivo_encode, encode_step)
 *   MIVO_ICOUNT_ENCODER      0 where the encoder does not link (the 8051)
 *   MIVO_ICOUNT_CHECK_WORDS  1 where the buffer calls take a path of their
 *                            own that the host's tests never run
 *   MIVO_ICOUNT_CALIBRATIONS the probe's calibrations, as a list of
 *                            MIVO_ICOUNT_CALIBRATE(name, rounds, count) */
#include <stdbool.h>
#include <stdint.h>

#include "decoder.h"
#include "encoder.h"
#include "probe.h"

#ifndef MIVO_ICOUNT_EVERY_CALL
#define MIVO_ICOUNT_EVERY_CALL 0
#endif
#ifndef MIVO_ICOUNT_ENCODER
#define MIVO_ICOUNT_ENCODER 1
#endif
#ifndef MIVO_ICOUNT_CHECK_WORDS
#define MIVO_ICOUNT_CHECK_WORDS 0
#endif

/* Where the inputs live and how the program reads them: AVR keeps them in
 * flash, which an ordinary pointer does not reach, so every input is
 * copied into RAM before it is measured, as a firmware copies a stream out
 * of PROGMEM, and its texts stay there too (MIVO_ICOUNT_TEXT); the 8051 keeps them in code memory,
 * which its generic pointers reach, and its buffers in external RAM. */
#if defined(__AVR__)
#include <avr/pgmspace.h>
#define MIVO_ICOUNT_ROM PROGMEM
#define MIVO_ICOUNT_READ(p) pgm_read_byte(p)
#define MIVO_ICOUNT_TEXT(s) PSTR(s)
#define MIVO_ICOUNT_COPIES_INPUT 1
#else
#define MIVO_ICOUNT_ROM
#define MIVO_ICOUNT_READ(p) (*(p))
#define MIVO_ICOUNT_TEXT(s) (s)
#define MIVO_ICOUNT_COPIES_INPUT 0
#endif
#if defined(__SDCC_mcs51)
#define MIVO_ICOUNT_RAM __xdata
#else
#define MIVO_ICOUNT_RAM
#endif
/* The 8051's small model gives each function's parameters and locals
 * fixed places in its 128 bytes of directly addressed RAM, of which the
 * codec takes most; the benchmark's own helpers keep theirs on the stack,
 * in the upper half of an 8052's RAM. */
#if defined(__SDCC_mcs51)
#define MIVO_ICOUNT_ON_STACK __reentrant
#else
#define MIVO_ICOUNT_ON_STACK
#endif

/* The board: text out, and the end of the run. */
void print(const char* text);
void finish(bool ok);
bool board_main(void);

/* What a drive function works on; the probe reads mivo_bench_rounds for
 * its calibrations. Globals, so that no probe depends on how its compiler
 * passes arguments. */
typedef void (*Drive)(void);
/* cppcheck, which knows no __xdata, loses the uses in the 8051's build. */
struct Job {
  /* cppcheck-suppress unusedStructMember */
  uint32_t len;
  /* cppcheck-suppress unusedStructMember */
  const uint8_t* in;
  /* cppcheck-suppress unusedStructMember */
  uint8_t* out;
  /* cppcheck-suppress unusedStructMember */
  uint32_t cap;
  /* cppcheck-suppress unusedStructMember */
  uint32_t produced;
  /* cppcheck-suppress unusedStructMember */
  CodecState state;
};
MIVO_ICOUNT_RAM struct Job job;
Drive mivo_bench_drive;
uint16_t mivo_bench_rounds;

/* In the probe: runs mivo_bench_drive between the markers, and the drives
 * of known length. */
void mivo_bench_measure(void);
#define MIVO_ICOUNT_CALIBRATE(name, rounds, count) void mivo_bench_calibrate_##name(void);
MIVO_ICOUNT_CALIBRATIONS
#undef MIVO_ICOUNT_CALIBRATE

/* Each input as the host saw it: its bytes, the stream mivo wrote for it,
 * and the stream of mivo_encode_step_best. */
static const uint8_t MIVO_ICOUNT_ROM splash_raw[] = {
#include "splash.bin.raw.txt"
};
static const uint8_t MIVO_ICOUNT_ROM splash_enc[] = {
#include "splash.bin.txt"
};
static const uint8_t MIVO_ICOUNT_ROM text_raw[] = {
#include "text.bin.raw.txt"
};
static const uint8_t MIVO_ICOUNT_ROM text_enc[] = {
#include "text.bin.txt"
};
static const uint8_t MIVO_ICOUNT_ROM random_raw[] = {
#include "random.bin.raw.txt"
};
static const uint8_t MIVO_ICOUNT_ROM random_enc[] = {
#include "random.bin.txt"
};
static const uint8_t MIVO_ICOUNT_ROM zeros_raw[] = {
#include "zeros.bin.raw.txt"
};
static const uint8_t MIVO_ICOUNT_ROM zeros_enc[] = {
#include "zeros.bin.txt"
};
#if MIVO_ICOUNT_EVERY_CALL
static const uint8_t MIVO_ICOUNT_ROM splash_best[] = {
#include "splash.bin.best.txt"
};
static const uint8_t MIVO_ICOUNT_ROM text_best[] = {
#include "text.bin.best.txt"
};
static const uint8_t MIVO_ICOUNT_ROM random_best[] = {
#include "random.bin.best.txt"
};
static const uint8_t MIVO_ICOUNT_ROM zeros_best[] = {
#include "zeros.bin.best.txt"
};
#endif

struct Bytes {
  const uint8_t* data;
  uint32_t size;
};

static const char MIVO_ICOUNT_ROM splash_name[] = "splash.bmp";
static const char MIVO_ICOUNT_ROM text_name[] = "text";
static const char MIVO_ICOUNT_ROM random_name[] = "random";
static const char MIVO_ICOUNT_ROM zeros_name[] = "zeros";

struct Input {
  const char* name;
  struct Bytes raw;
  struct Bytes stream;
#if MIVO_ICOUNT_EVERY_CALL
  struct Bytes best;
#endif
};

#define MIVO_ICOUNT_BYTES(a) \
  { a, sizeof a }
static const struct Input inputs[] = {
#if MIVO_ICOUNT_EVERY_CALL
    {splash_name, MIVO_ICOUNT_BYTES(splash_raw), MIVO_ICOUNT_BYTES(splash_enc),
     MIVO_ICOUNT_BYTES(splash_best)},
    {text_name, MIVO_ICOUNT_BYTES(text_raw), MIVO_ICOUNT_BYTES(text_enc),
     MIVO_ICOUNT_BYTES(text_best)},
    {random_name, MIVO_ICOUNT_BYTES(random_raw), MIVO_ICOUNT_BYTES(random_enc),
     MIVO_ICOUNT_BYTES(random_best)},
    {zeros_name, MIVO_ICOUNT_BYTES(zeros_raw), MIVO_ICOUNT_BYTES(zeros_enc),
     MIVO_ICOUNT_BYTES(zeros_best)},
#else
    {splash_name, MIVO_ICOUNT_BYTES(splash_raw), MIVO_ICOUNT_BYTES(splash_enc)},
    {text_name, MIVO_ICOUNT_BYTES(text_raw), MIVO_ICOUNT_BYTES(text_enc)},
    {random_name, MIVO_ICOUNT_BYTES(random_raw), MIVO_ICOUNT_BYTES(random_enc)},
    {zeros_name, MIVO_ICOUNT_BYTES(zeros_raw), MIVO_ICOUNT_BYTES(zeros_enc)},
#endif
};
#define MIVO_ICOUNT_INPUTS (sizeof inputs / sizeof inputs[0])

/* The largest input or stream, and the largest output: a stream of
 * literals only takes 9 bits a byte. */
#define MIVO_ICOUNT_MAX(a, b) ((a) > (b) ? (a) : (b))
#define MIVO_ICOUNT_LARGEST                                            \
  MIVO_ICOUNT_MAX(MIVO_ICOUNT_MAX(sizeof splash_raw, sizeof text_raw), \
                  MIVO_ICOUNT_MAX(sizeof random_raw, sizeof zeros_raw))
#define MIVO_ICOUNT_ROOM (MIVO_ICOUNT_LARGEST + MIVO_ICOUNT_LARGEST / 8 + 2)

/* Where every drive stores its output: RAM, as a firmware's buffer. Where
 * inputs are copied into RAM, the input goes first and the output after
 * it, in one area no larger than the largest input and output together. */
#if MIVO_ICOUNT_COPIES_INPUT
#define MIVO_ICOUNT_AREA                                                                         \
  MIVO_ICOUNT_MAX(                                                                               \
      MIVO_ICOUNT_MAX(sizeof splash_raw + sizeof splash_enc, sizeof text_raw + sizeof text_enc), \
      MIVO_ICOUNT_MAX(sizeof random_raw + sizeof random_enc,                                     \
                      sizeof zeros_raw + sizeof zeros_enc)) +                                    \
      2
#else
#define MIVO_ICOUNT_AREA MIVO_ICOUNT_ROOM
#endif
static MIVO_ICOUNT_RAM uint8_t area[MIVO_ICOUNT_AREA];

/* The drive loops, as a firmware writes them. Each stores every byte it is
 * handed into job.out and leaves how many in job.produced. The job's fields
 * are copied first: a firmware's loop has its buffers' addresses and
 * lengths in registers or as constants, and the step, which is given a
 * pointer into the job, could otherwise change them as far as the compiler
 * knows. */

/* The whole stream as one input buffer, then the end of input. */
static void decode_whole(void) {
  CodecState* const state = &job.state;
  const uint8_t* const in = job.in;
  uint8_t* const out = job.out;
  uint32_t len = job.len;
  uint8_t byte = 0;
  uint32_t n = 0;
  for (;;) {
    const CodecResult r = decode_step(state, &byte, in, len, 0);
    if (r == CODEC_OUTPUT_FULL) {
      out[n++] = byte;
    } else if (r == CODEC_NEED_INPUT) {
      len = 0;
    } else {
      job.produced = n;
      return;
    }
  }
}

/* One call into the whole output buffer. */
static void decode_one_shot(void) { job.produced = mivo_decode(job.in, job.len, job.out, job.cap); }

#if MIVO_ICOUNT_COPIES_INPUT
/* The same from the stream where it lies in flash, with no copy. */
static void decode_one_shot_P(void) {
  job.produced = mivo_decode_P(job.in, job.len, job.out, job.cap);
}
#endif

#if MIVO_ICOUNT_EVERY_CALL
/* The README's loop: one packed byte per call. */
static void decode_bytewise(void) {
  CodecState* const state = &job.state;
  const uint8_t* const in = job.in;
  uint8_t* const out = job.out;
  const uint32_t size = job.len;
  uint8_t byte = 0;
  uint32_t n = 0;
  uint32_t at = 0;
  for (;;) {
    const uint32_t len = at < size ? 1 : 0;
    const CodecResult r = decode_step(state, &byte, in + at, len, 0);
    if (r == CODEC_OUTPUT_FULL) {
      out[n++] = byte;
    } else if (r == CODEC_NEED_INPUT) {
      ++at;
    } else {
      job.produced = n;
      return;
    }
  }
}

/* The whole stream as one input buffer, the output in pieces of 64 bytes
 * stored where they belong, as a firmware short of RAM would hand each
 * piece on. */
static void decode_pieces(void) {
  CodecState* const state = &job.state;
  const uint8_t* const in = job.in;
  uint8_t* const out = job.out;
  uint32_t len = job.len;
  uint32_t n = 0;
  for (;;) {
    uint32_t written = 0;
    const CodecResult r = mivo_decode_buffer(state, out + n, 64, in, len, &written);
    n += written;
    if (r == CODEC_NEED_INPUT) {
      len = 0;
    } else if (r == CODEC_DONE) {
      job.produced = n;
      return;
    }
  }
}
#endif

#if MIVO_ICOUNT_ENCODER
/* The whole input as one buffer; a non-empty stream ends with one byte
 * held in the output buffer. One function for each step, each calling it
 * directly, as a firmware does. */
#define MIVO_ICOUNT_ENCODE_WHOLE(name, step)                \
  static void name(void) {                                  \
    CodecState* const state = &job.state;                   \
    const uint8_t* const in = job.in;                       \
    uint8_t* const out = job.out;                           \
    uint32_t len = job.len;                                 \
    uint8_t byte = 0;                                       \
    uint32_t n = 0;                                         \
    for (;;) {                                              \
      const CodecResult r = step(state, &byte, in, len, 0); \
      if (r == CODEC_OUTPUT_FULL) {                         \
        out[n++] = byte;                                    \
      } else if (r == CODEC_NEED_INPUT) {                   \
        len = 0;                                            \
      } else {                                              \
        out[n++] = byte;                                    \
        job.produced = n;                                   \
        return;                                             \
      }                                                     \
    }                                                       \
  }
MIVO_ICOUNT_ENCODE_WHOLE(encode_whole, encode_step)

/* The one-shot call, into the whole buffer. */
static void encode_one_shot(void) { job.produced = mivo_encode(job.in, job.len, job.out, job.cap); }

#if MIVO_ICOUNT_EVERY_CALL
MIVO_ICOUNT_ENCODE_WHOLE(encode_whole_best, mivo_encode_step_best)

static void encode_one_shot_best(void) {
  job.produced = mivo_encode_best(job.in, job.len, job.out, job.cap);
}

/* The resumable call with the whole input as one piece, then the end of
 * input, into the whole buffer. */
#define MIVO_ICOUNT_ENCODE_PIECES(name, call)                                     \
  static void name(void) {                                                        \
    CodecState* const state = &job.state;                                         \
    uint8_t* const out = job.out;                                                 \
    const uint32_t cap = job.cap;                                                 \
    uint32_t len = job.len;                                                       \
    uint32_t n = 0;                                                               \
    for (;;) {                                                                    \
      uint32_t written = 0;                                                       \
      const CodecResult r = call(state, out + n, cap - n, job.in, len, &written); \
      n += written;                                                               \
      if (r == CODEC_NEED_INPUT) {                                                \
        len = 0;                                                                  \
      } else if (r == CODEC_DONE) {                                               \
        job.produced = n;                                                         \
        return;                                                                   \
      }                                                                           \
    }                                                                             \
  }
MIVO_ICOUNT_ENCODE_PIECES(encode_pieces, mivo_encode_buffer)
MIVO_ICOUNT_ENCODE_PIECES(encode_pieces_best, mivo_encode_buffer_best)
#endif
#endif

/* A text of read-only memory. */
static void say(const char* text) MIVO_ICOUNT_ON_STACK {
#if MIVO_ICOUNT_COPIES_INPUT
  char c[2] = {0, 0};
  while ((c[0] = (char)MIVO_ICOUNT_READ(text++)) != '\0') {
    print(c);
  }
#else
  print(text);
#endif
}

/* In decimal. */
static void print_number(uint32_t n) MIVO_ICOUNT_ON_STACK {
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  print(p);
}

static void report(const char* kind, const char* what, const char* input, uint32_t n,
                   bool ok) MIVO_ICOUNT_ON_STACK {
  say(kind);
  say(MIVO_ICOUNT_TEXT(" "));
  say(what);
  if (input != 0) {
    say(MIVO_ICOUNT_TEXT(" "));
    say(input);
  }
  say(MIVO_ICOUNT_TEXT(" "));
  print_number(n);
  say(ok ? MIVO_ICOUNT_TEXT(" ok\n") : MIVO_ICOUNT_TEXT(" bad\n"));
}

/* Sets n bytes at p to v. */
static void fill(MIVO_ICOUNT_RAM uint8_t* p, uint32_t n, uint8_t v) MIVO_ICOUNT_ON_STACK {
  uint32_t i;
  for (i = 0; i < n; ++i) {
    p[i] = v;
  }
}

/* Whether out[0..n) holds exactly the n bytes of `want`. */
static bool same(const uint8_t* out, const uint8_t* want, uint32_t n) MIVO_ICOUNT_ON_STACK {
  uint32_t i;
  for (i = 0; i < n; ++i) {
    if (out[i] != MIVO_ICOUNT_READ(want + i)) {
      return false;
    }
  }
  return true;
}

/* Runs `drive` over `in` between the markers and checks that it stored
 * exactly `want`. Where inputs are copied into RAM, that happens first,
 * outside the count, unless the drive reads them from flash (`in_rom`). */
static bool run_from(const char* kind, const char* what, const char* input, Drive drive,
                     const struct Bytes* in, const struct Bytes* want, uint32_t per,
                     bool in_rom) MIVO_ICOUNT_ON_STACK {
  bool ok;
  fill(area, sizeof area, 0x5a);
  fill((MIVO_ICOUNT_RAM uint8_t*)&job, sizeof job, 0);
  job.len = in->size;
#if MIVO_ICOUNT_COPIES_INPUT
  {
    uint32_t i;
    for (i = 0; i < in->size; ++i) {
      area[i] = MIVO_ICOUNT_READ(in->data + i);
    }
  }
  // The output where the other drives have theirs, with the same room.
  job.in = in_rom ? in->data : area;
  job.out = area + in->size;
  job.cap = sizeof area - in->size;
#else
  (void)in_rom;
  job.in = in->data;
  job.out = area;
  job.cap = sizeof area;
#endif
  mivo_bench_drive = drive;
  mivo_bench_measure();
  ok = job.produced == want->size && same(job.out, want->data, want->size);
  report(kind, what, input, per, ok);
  return ok;
}

static bool run(const char* kind, const char* what, const char* input, Drive drive,
                const struct Bytes* in, const struct Bytes* want,
                uint32_t per) MIVO_ICOUNT_ON_STACK {
  return run_from(kind, what, input, drive, in, want, per, false);
}

#if MIVO_ICOUNT_CHECK_WORDS
/* The word loop of the buffer calls takes a form of its own on this core,
 * which the host's tests never run: outside the count, random bit strings
 * (matches longer than their distance and reaching before the start
 * among them) through mivo_decode, whole and into a short buffer, and
 * through mivo_decode_buffer in pieces of every size from 1 to 24 bytes, each
 * against decode_step. */
#define MIVO_ICOUNT_CHECK_LARGEST 240
static uint8_t check_stream[MIVO_ICOUNT_CHECK_LARGEST];
static uint8_t check_want[8 * MIVO_ICOUNT_CHECK_LARGEST];
static uint8_t check_got[8 * MIVO_ICOUNT_CHECK_LARGEST + 8];

static bool buffer_calls_match_the_step(void) {
  uint32_t seed = 2026;
  bool ok = true;
  uint32_t trial;
  for (trial = 0; trial < 24; ++trial) {
    const uint32_t len = trial * 10;
    uint32_t i;
    uint32_t c;
    CodecState state;
    CodecState pieces;
    uint8_t byte = 0;
    uint32_t want = 0;
    uint32_t got = 0;
    uint32_t in_len = len;
    const uint32_t piece = 1 + trial % 40;
    fill((uint8_t*)&state, sizeof state, 0);
    fill((uint8_t*)&pieces, sizeof pieces, 0);
    for (i = 0; i < len; ++i) {
      seed = seed * 1664525u + 1013904223u;
      check_stream[i] = (uint8_t)(seed >> 24);
    }
    for (;;) {
      const CodecResult r = decode_step(&state, &byte, check_stream, in_len, 0);
      if (r == CODEC_OUTPUT_FULL) {
        check_want[want++] = byte;
      } else if (r == CODEC_NEED_INPUT) {
        in_len = 0;
      } else {
        break;
      }
    }
    for (c = 0; c < 2; ++c) {
      const uint32_t cap = c == 0 ? want : want / 2;
      uint32_t n;
      fill(check_got, sizeof check_got, 0x5a);
      n = mivo_decode(check_stream, len, check_got, cap);
      ok = ok && n == want && same(check_got, check_want, cap) && check_got[cap] == 0x5a;
    }
    in_len = len;
    for (;;) {
      uint32_t written = 0;
      const CodecResult r =
          mivo_decode_buffer(&pieces, check_got + got, piece, check_stream, in_len, &written);
      got += written;
      if (got > want) {
        return false;
      }
      if (r == CODEC_NEED_INPUT) {
        in_len = 0;
      } else if (r == CODEC_DONE) {
        break;
      }
    }
    ok = ok && got == want && same(check_got, check_want, want);
  }
  return ok;
}
#endif

bool board_main(void) {
  bool ok = true;
  unsigned i;
#define MIVO_ICOUNT_CALIBRATE(name, rounds, count) \
  mivo_bench_rounds = rounds;                      \
  mivo_bench_drive = mivo_bench_calibrate_##name;  \
  mivo_bench_measure();                            \
  report(MIVO_ICOUNT_TEXT("calibrate"), MIVO_ICOUNT_TEXT(#name "-" #rounds), 0, count, true);
  MIVO_ICOUNT_CALIBRATIONS
#undef MIVO_ICOUNT_CALIBRATE

  for (i = 0; i < MIVO_ICOUNT_INPUTS; ++i) {
    const struct Input* const in = &inputs[i];
    const uint32_t bytes = in->raw.size;
    ok = run(MIVO_ICOUNT_TEXT("decode"), MIVO_ICOUNT_TEXT("mivo_decode"), in->name, decode_one_shot,
             &in->stream, &in->raw, bytes) &&
         ok;
#if MIVO_ICOUNT_COPIES_INPUT
    ok = run_from(MIVO_ICOUNT_TEXT("decode"), MIVO_ICOUNT_TEXT("mivo_decode_P"), in->name,
                  decode_one_shot_P, &in->stream, &in->raw, bytes, true) &&
         ok;
#endif
    ok = run(MIVO_ICOUNT_TEXT("decode"), MIVO_ICOUNT_TEXT("whole"), in->name, decode_whole,
             &in->stream, &in->raw, bytes) &&
         ok;
#if MIVO_ICOUNT_EVERY_CALL
    ok = run(MIVO_ICOUNT_TEXT("decode"), MIVO_ICOUNT_TEXT("bytewise"), in->name, decode_bytewise,
             &in->stream, &in->raw, bytes) &&
         ok;
    ok = run(MIVO_ICOUNT_TEXT("decode"), MIVO_ICOUNT_TEXT("mivo_decode_buffer"), in->name,
             decode_pieces, &in->stream, &in->raw, bytes) &&
         ok;
#endif
#if MIVO_ICOUNT_ENCODER
    ok = run(MIVO_ICOUNT_TEXT("encode"), MIVO_ICOUNT_TEXT("mivo_encode"), in->name, encode_one_shot,
             &in->raw, &in->stream, bytes) &&
         ok;
    ok = run(MIVO_ICOUNT_TEXT("encode"), MIVO_ICOUNT_TEXT("encode_step"), in->name, encode_whole,
             &in->raw, &in->stream, bytes) &&
         ok;
#if MIVO_ICOUNT_EVERY_CALL
    ok = run(MIVO_ICOUNT_TEXT("encode"), MIVO_ICOUNT_TEXT("mivo_encode_step_best"), in->name,
             encode_whole_best, &in->raw, &in->best, bytes) &&
         ok;
    ok = run(MIVO_ICOUNT_TEXT("encode"), MIVO_ICOUNT_TEXT("mivo_encode_best"), in->name,
             encode_one_shot_best, &in->raw, &in->best, bytes) &&
         ok;
    ok = run(MIVO_ICOUNT_TEXT("encode"), MIVO_ICOUNT_TEXT("mivo_encode_buffer"), in->name,
             encode_pieces, &in->raw, &in->stream, bytes) &&
         ok;
    ok = run(MIVO_ICOUNT_TEXT("encode"), MIVO_ICOUNT_TEXT("mivo_encode_buffer_best"), in->name,
             encode_pieces_best, &in->raw, &in->best, bytes) &&
         ok;
#endif
#endif
  }
#if MIVO_ICOUNT_CHECK_WORDS
  {
    const bool words = buffer_calls_match_the_step();
    print(words ? "the buffer calls match decode_step on random bit strings\n"
                : "the buffer calls differ from decode_step on a random bit string\n");
    ok = ok && words;
  }
#endif
  say(ok ? MIVO_ICOUNT_TEXT("every output matches\n") : MIVO_ICOUNT_TEXT("some output differs\n"));
  return ok;
}
