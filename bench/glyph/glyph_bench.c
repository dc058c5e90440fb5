/* SPDX-License-Identifier: MIT */
/* The cost of one glyph: mivo_glyph for each character of a Japanese
 * sentence in misaki's gothic face at 8 px and of an ASCII line in DejaVu
 * Sans at 9 pt, both packed in pieces of 256 bytes, each call bracketed by
 * the markers of the count benchmark's probe (bench/icount/probe-*.S), so
 * that the counter outside counts it exactly; and the stack each call
 * takes, measured by painting the stack below the caller and finding the
 * deepest byte the call changed. Prints one line a measurement:
 *   glyph <font> U+XXXX <bitmap bytes> <stack bytes> ok|bad
 * and ends with status 0 when every glyph was found. */
#include <stdbool.h>
#include <stdint.h>

#include "dejavu.h"
#include "glyph.h"
#include "misaki.h"

void print(const char* text);
void finish(bool ok);
bool board_main(void);

/* What the probe reads. */
typedef void (*Drive)(void);
Drive mivo_bench_drive;
uint16_t mivo_bench_rounds;
void mivo_bench_measure(void);

#define BUFFER_SIZE \
  (misaki_GLYPH_BUFFER > dejavu_GLYPH_BUFFER ? misaki_GLYPH_BUFFER : dejavu_GLYPH_BUFFER)
static uint8_t buffer[BUFFER_SIZE];
static const mivo_font* font;
static uint32_t code_point;
static mivo_glyph_record record;
static int result;

static void drive(void) { result = mivo_glyph(font, code_point, buffer, sizeof buffer, &record); }

/* The bytes of stack painted below the caller's frame. */
#define PAINTED 256
#define PAINT 0xA5

/* Inlined, so that it gives the caller's own stack pointer. */
static inline __attribute__((always_inline)) uintptr_t stack_pointer(void) {
  uintptr_t sp;
#if defined(__AVR__)
  sp = (uintptr_t)(*(volatile uint16_t*)0x5D);
#else
  __asm__ volatile("mov %0, sp" : "=r"(sp));
#endif
  return sp;
}

/* The bytes below `top` that the call changed. */
static unsigned depth(const volatile uint8_t* top) {
  unsigned deepest = 0;
  for (unsigned i = 1; i <= PAINTED; ++i) {
    if (top[-(int)i] != PAINT) {
      deepest = i;
    }
  }
  return deepest;
}

static void print_number(uint32_t n) {
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  print(p);
}

/* Four hexadecimal digits: every code point measured is below U+10000. */
static void print_hex(uint32_t n) {
  char digits[5];
  for (int i = 3; i >= 0; --i) {
    digits[i] = "0123456789ABCDEF"[n & 15];
    n >>= 4;
  }
  digits[4] = '\0';
  print(digits);
}

/* The code point at *text, which moves past it. */
static uint32_t next(const char** text) {
  const unsigned char* p = (const unsigned char*)*text;
  const unsigned extra = p[0] < 0x80 ? 0 : p[0] < 0xE0 ? 1 : p[0] < 0xF0 ? 2 : 3;
  uint32_t c = extra == 0 ? p[0] : p[0] & (0x3Fu >> extra);
  for (unsigned k = 1; k <= extra; ++k) {
    c = c << 6 | (p[k] & 0x3Fu);
  }
  *text += extra + 1;
  return c;
}

static bool measure(const char* name, const mivo_font* f, const char* text) {
  bool ok = true;
  font = f;
  mivo_bench_drive = drive;
  while (*text != '\0') {
    code_point = next(&text);
    /* The stack first: the bytes below this frame painted here, in a loop
       that calls nothing, then the deepest the call changed; then the
       count, of a call of its own. */
    volatile uint8_t* const top = (volatile uint8_t*)stack_pointer();
    for (unsigned i = 1; i <= PAINTED; ++i) {
      top[-(int)i] = PAINT;
    }
    drive();
    const unsigned stack = depth(top);
    mivo_bench_measure();
    const bool found = result == MIVO_GLYPH_OK;
    ok = ok && found;
    print("glyph ");
    print(name);
    print(" U+");
    print_hex(code_point);
    print(" ");
    print_number(((uint32_t)record.width * record.height + 7) / 8);
    print(" ");
    print_number(stack);
    print(found ? " ok\n" : " bad\n");
  }
  return ok;
}

/* One page of a 128-column display, so that mivo_draw_text is linked and
 * its size can be read from the program. */
static uint8_t page[128];

bool board_main(void) {
  const bool japanese = measure("misaki", &misaki, "美咲フォントで日本語を描く。");
  const bool ascii = measure("dejavu", &dejavu, "Hello, mivo!");
  const int32_t pen = mivo_draw_text(&misaki, "美咲", 0, 7, page, 128, 8, MIVO_FRAME_MONO_PAGES,
                                     buffer, sizeof buffer);
  return japanese && ascii && pen == 16;
}
