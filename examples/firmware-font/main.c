/* SPDX-License-Identifier: MIT */
/* Text on a 128 x 64 OLED from packed fonts: a Japanese sentence in
   misaki's gothic face, of which the build kept only the sentence's
   characters, and an ASCII line in DejaVu Sans 9 pt, drawn by
   mivo_draw_text into the SSD1306's page layout, each glyph unpacked from
   the pieces that hold it into one small buffer. The frame buffer is then
   printed as text art, '#' for a lit pixel, which a test compares with the
   same text drawn from FreeType's own bitmaps. */
#include <mivo/glyph.h>
#include <stdint.h>

#include "DejaVuSans.ttf.h"
#include "board.h"
#include "misaki_gothic.ttf.h"

#define WIDTH 128
#define HEIGHT 64

/* 8 pages of 128 columns, bit 0 the top. */
static uint8_t frame[WIDTH * HEIGHT / 8];

/* One buffer for both fonts' glyphs: the larger of their needs. */
#define GLYPH_BUFFER                                                           \
  (misaki_ttf_GLYPH_BUFFER > dejavu_ttf_GLYPH_BUFFER ? misaki_ttf_GLYPH_BUFFER \
                                                     : dejavu_ttf_GLYPH_BUFFER)
static uint8_t glyph_buffer[GLYPH_BUFFER];

bool board_main(void) {
  mivo_draw_text(&misaki_ttf, "美咲フォントで日本語を描く。\n小さな画面に文字を出す", 0, 7, frame,
                 WIDTH, HEIGHT, MIVO_FRAME_MONO_PAGES, glyph_buffer, sizeof glyph_buffer);
  mivo_draw_text(&dejavu_ttf, "Hello, mivo!", 0, 40, frame, WIDTH, HEIGHT, MIVO_FRAME_MONO_PAGES,
                 glyph_buffer, sizeof glyph_buffer);
  char row[WIDTH + 2];
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      row[x] = (frame[(y / 8) * WIDTH + x] >> (y % 8)) & 1 ? '#' : '.';
    }
    row[WIDTH] = '\n';
    row[WIDTH + 1] = '\0';
    print(row);
  }
  return true;
}
