// SPDX-License-Identifier: MIT
// Draws a Japanese sentence in misaki's 8-pixel gothic face into one page
// of a 128 x 64 OLED's frame buffer (8 rows, the SSD1306's page layout),
// from a font packed in pieces, and prints the page over Serial as text
// art, '#' for a lit pixel, then "done". The font is misaki.h, beside this
// file, as `mivo --font=8px --text=sentence.txt misaki` writes it from
// Debian's fonts-misaki (misaki_gothic.ttf copied to the name misaki): only
// the sentence's characters, each glyph unpacked from the piece that holds
// it into a buffer of misaki_GLYPH_BUFFER bytes as it is drawn.
//
// mivo_glyph reads the font as ordinary data, so on an AVR its arrays stay
// in RAM (no PROGMEM): cut to a sentence, they take a few hundred bytes.
#include <mivo.h>

#include "misaki.h"

static uint8_t page[128];
static uint8_t glyph_buffer[misaki_GLYPH_BUFFER];

void setup() {
  Serial.begin(9600);
  mivo_draw_text(&misaki, "美咲フォントで日本語を描く。", 0, 7, page, 128, 8,
                 MIVO_FRAME_MONO_PAGES, glyph_buffer, sizeof glyph_buffer);
  char row[129];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 128; ++x) {
      row[x] = (page[x] >> y) & 1 ? '#' : '.';
    }
    row[128] = '\0';
    Serial.println(row);
  }
  Serial.println("done");
}

void loop() {}
