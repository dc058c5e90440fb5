// SPDX-License-Identifier: MIT
// Draws menu.png, a 128 x 256 monochrome menu in an OLED's pages (4096
// bytes, twice the Uno's RAM), a page at a time, as a display library in
// page-buffer mode draws: each page of 8 rows is a piece of the stream
// that decodes alone, unpacked from flash by mivo_decode_P into one
// 128-byte buffer. The sketch prints every page over Serial as
// "page N" and its 128 bytes in hex, where a sketch would send it to the
// display, then "menu.png drawn". menu.png.h, beside this file, is what
// `mivo --header --image=mono-pages --band=8 menu.png` writes.
#include <mivo.h>

// The header's arrays, the stream and its offsets, go to flash.
#define MIVO_ARRAY_ATTRIBUTES PROGMEM
#include "menu.png.h"

// One page of the display: 128 columns of 8 rows, bit 0 the top.
static uint8_t page[menu_png_PIECE_SIZE];

// Unpacks page k of the picture into `page`; returns its length.
static uint32_t draw_page(uint16_t k) {
  const uint16_t from = pgm_read_word(&menu_png_OFFSETS[k]);
  const uint16_t to = pgm_read_word(&menu_png_OFFSETS[k + 1]);
  return mivo_decode_P(menu_png + from, to - from, page, sizeof page);
}

void setup() {
  Serial.begin(9600);
  bool ok = true;
  for (uint16_t k = 0; k < menu_png_PIECES; ++k) {
    ok = draw_page(k) == sizeof page && ok;
    Serial.print(F("page "));
    Serial.print(k);
    Serial.print(' ');
    for (uint16_t x = 0; x < sizeof page; ++x) {
      if (page[x] < 16) {
        Serial.print('0');
      }
      Serial.print(page[x], HEX);
    }
    Serial.println();
  }
  Serial.println(ok ? F("menu.png drawn") : F("a page of menu.png does not fill its buffer"));
  Serial.flush();
}

void loop() {}
