/* SPDX-License-Identifier: MIT */
/* Scrolls menu.png, 128 x 256 pixels in an OLED's pages (4096 bytes),
   through a 128 x 64 window, as a driver in page-buffer mode draws it: for
   each frame, each of its 8 pages is a piece of the stream that decodes
   alone, unpacked into one 128-byte buffer and sent to the display, here
   printed as "page TOP N HEX", the frame's top row, the page's place in
   the window and its 128 bytes. Then it prints the RAM it took: data and
   bss, and the deepest its stack went below the point where it painted
   the free RAM. */
#include <mivo/decoder.h>
#include <stdint.h>

#include "board.h"
#include "menu.png.h"

#define WIDTH 128
#define WINDOW_PAGES 8

/* One page of the display: 128 columns of 8 rows, bit 0 the top. */
static uint8_t page[WIDTH];

typedef char a_piece_is_a_page[menu_png_PIECE_SIZE == sizeof page && menu_png_BAND_ROWS == 8 &&
                                       menu_png_WIDTH == WIDTH
                                   ? 1
                                   : -1];

/* Set by the memory map. */
extern uint32_t bss_end[], stack_top[], data_start[];

#define PAINT 0xc5u

/* The frame whose top row is `top`, a multiple of 8, page by page. */
static bool draw_frame(unsigned top) {
  static const char hex[] = "0123456789abcdef";
  char line[2 * WIDTH + 2];
  unsigned p;
  for (p = 0; p < WINDOW_PAGES; ++p) {
    const unsigned k = top / 8 + p;
    const uint32_t from = menu_png_OFFSETS[k];
    const uint32_t n = menu_png_OFFSETS[k + 1] - from;
    unsigned x;
    if (mivo_decode(menu_png + from, n, page, sizeof page) != sizeof page) {
      print("a page does not fill its buffer\n");
      return false;
    }
    for (x = 0; x < WIDTH; ++x) {
      line[2 * x] = hex[page[x] >> 4];
      line[2 * x + 1] = hex[page[x] & 15];
    }
    line[2 * WIDTH] = '\n';
    line[2 * WIDTH + 1] = '\0';
    print("page ");
    print_number(top, 10);
    print(" ");
    print_number(p, 10);
    print(" ");
    print(line);
  }
  return true;
}

bool board_main(void) {
  /* The frames of a scroll down the menu, from its top to its end, and
     back up to one in the middle. */
  static const unsigned tops[] = {0, 8, 16, 56, 120, 192, 96};
  uint8_t* free_ram = (uint8_t*)bss_end;
  const uint8_t* sp;
  uint8_t* q;
  unsigned i;
  bool ok = true;
  /* Paint the free RAM below this frame of the stack, with room for it. */
  __asm__ volatile("mov %0, sp" : "=r"(sp));
  /* cppcheck-suppress comparePointers */
  for (q = free_ram; q < sp - 16; ++q) {
    *q = PAINT;
  }
  for (i = 0; i < sizeof tops / sizeof tops[0]; ++i) {
    ok = draw_frame(tops[i]) && ok;
  }
  for (q = free_ram; q < sp - 16 && *q == PAINT; ++q) {
  }
  {
    /* The memory map's symbols bound one region, which the checker cannot
       know: to it they are separate arrays. */
    /* cppcheck-suppress comparePointers */
    const uint32_t data = (uint32_t)((uint8_t*)bss_end - (uint8_t*)data_start);
    const uint32_t stack = (uint32_t)((uint8_t*)stack_top - q);
    print("RAM: ");
    print_number(data, 10);
    print(" B of data and bss, ");
    print_number(stack, 10);
    print(" B of stack, ");
    print_number(data + stack, 10);
    print(" B in all\n");
  }
  return ok;
}
