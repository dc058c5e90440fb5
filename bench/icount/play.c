/* SPDX-License-Identifier: MIT */
/* The player counted per frame, and proved on the core: plays an
 * animation that mivo --frames packed (PLAY_HEADER, its array PLAY_ARRAY)
 * through all its frames twice, each mivo_play_next call bracketed by the
 * probe's markers (mivo_bench_measure), and prints after each frame
 *   frame <k> <FNV-1a of the frame buffer, 8 hex digits>
 * which the test compares with the frames mivo converted. Then
 *   ram <record bytes> <stack bytes>
 * the player's record and the deepest the stack went in any measured
 * call, from the paint laid below this function's frame before each, less
 * what the probe alone takes (measured around a drive that does nothing):
 * the stack of a call of mivo_play_next from a function of its own. That
 * drive is measured first, so the counter's first count is the probe's.
 * On AVR the stream and its tables stay in flash. */
#include <stdbool.h>
#include <stdint.h>

#include "player.h"

#if defined(__AVR__)
#include <avr/io.h>
#include <avr/pgmspace.h>
#define MIVO_ARRAY_ATTRIBUTES PROGMEM
#endif
#include PLAY_HEADER

#define PLAY_JOIN2(a, b) a##b
#define PLAY_JOIN(a, b) PLAY_JOIN2(a, b)
#define PLAY(name) PLAY_JOIN(PLAY_ARRAY, name)

void print(const char* text);
void finish(bool ok);
bool board_main(void);

typedef void (*Drive)(void);
Drive mivo_bench_drive;
uint16_t mivo_bench_rounds;
void mivo_bench_measure(void);

static uint8_t frame[PLAY(_FRAME_BYTES)];
static MivoPlayer player = {
    PLAY_ARRAY, PLAY(_HELD), PLAY(_FRAME_BYTES), PLAY(_PIECE_SIZE), PLAY(_FRAMES), 0, 0};

static void play_one(void) { mivo_play_next(&player, frame); }

static void nothing(void) {}

static void print_hex(uint32_t n) {
  char digits[9];
  int i;
  for (i = 7; i >= 0; --i) {
    digits[i] = "0123456789abcdef"[n & 15];
    n >>= 4;
  }
  digits[8] = '\0';
  print(digits);
}

static void print_decimal(uint32_t n) {
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  print(p);
}

#define PAINT 0xc5u
#define PAINTED 256u

/* The lowest byte below `sp` that the drive in mivo_bench_drive wrote,
 * run by the probe over the paint. The paint goes through `sp`, which
 * cppcheck does not follow. */
/* cppcheck-suppress constParameter */
static uint8_t* deepest_of(uint8_t* sp) {
  uint8_t* q;
  for (q = sp - PAINTED; q < sp - 16; ++q) {
    *q = PAINT;
  }
  mivo_bench_measure();
  for (q = sp - PAINTED; q < sp - 16 && *q == PAINT; ++q) {
  }
  return q;
}

bool board_main(void) {
  uint8_t* sp;
  uint8_t* probe;
  uint8_t* deepest;
  unsigned pass;
  unsigned k;
#if defined(__AVR__)
  sp = (uint8_t*)SP;
#else
  __asm__ volatile("mov %0, sp" : "=r"(sp));
#endif
  mivo_bench_drive = nothing;
  probe = deepest_of(sp);
  deepest = sp;
  mivo_bench_drive = play_one;
  mivo_play_restart(&player);
  for (pass = 0; pass < 2; ++pass) {
    for (k = 0; k < PLAY(_FRAMES); ++k) {
      uint32_t h = 2166136261u;
      uint32_t i;
      uint8_t* const q = deepest_of(sp);
      deepest = q < deepest ? q : deepest;
      for (i = 0; i < sizeof frame; ++i) {
        h = (h ^ frame[i]) * 16777619u;
      }
      print("frame ");
      print_decimal(k);
      print(" ");
      print_hex(h);
      print("\n");
    }
  }
  print("ram ");
  print_decimal(sizeof player);
  print(" ");
  print_decimal((uint32_t)(probe - deepest));
  print("\n");
  return true;
}
