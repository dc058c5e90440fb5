/* SPDX-License-Identifier: MIT */
#include "glyph.h"

/* The code point that starts at *text, which moves past it; a byte that
 * starts none gives 0xFFFFFFFF and moves on by itself. */
static uint32_t mivo_draw_next(const char** text) {
  const unsigned char* p = (const unsigned char*)*text;
  const unsigned lead = p[0];
  /* C0, C1 and F5 up, like the continuation bytes 80 to BF, begin no valid character and get 4. */
  unsigned extra = lead < 0x80                   ? 0u
                   : lead >= 0xC2 && lead < 0xE0 ? 1u
                   : lead >= 0xE0 && lead < 0xF0 ? 2u
                   : lead >= 0xF0 && lead < 0xF5 ? 3u
                                                 : 4u;
  /* The shift leaves the lead's own bits: 5, 4 or 3 of them for 1, 2 or 3 extra bytes. C3 A9 gives
     3, then 3 << 6 | 0x29 = 0xE9. */
  uint32_t c = extra == 0 ? lead : lead & (0x3Fu >> extra);
  unsigned k;
  *text += 1;
  if (extra == 4) {
    return 0xFFFFFFFFu;
  }
  for (k = 1; k <= extra; ++k) {
    /* The terminating NUL fails this test too, so a sequence cut short is not read past the
       string's end; *text has moved one byte only, and the next call resumes right after the lead. */
    if ((p[k] & 0xC0) != 0x80) {
      return 0xFFFFFFFFu;
    }
    c = c << 6 | (p[k] & 0x3Fu);
  }
  *text += extra;
  return c;
}

int32_t mivo_draw_text(const mivo_font* font, const char* text, int32_t x, int32_t y,
                       uint8_t* frame, uint16_t width, uint16_t height, int layout, uint8_t* buffer,
                       uint32_t buffer_size) {
  int32_t pen = x;
  while (*text != '\0') {
    const uint32_t c = mivo_draw_next(&text);
    mivo_glyph_record g;
    /* Runs on from row to row, as rows have no padding, and counts clipped pixels too. */
    uint32_t bit = 0;
    int32_t row;
    int32_t column;
    if (c == '\n') {
      pen = x;
      y += font->y_advance;
      continue;
    }
    if (mivo_glyph(font, c, buffer, buffer_size, &g) != MIVO_GLYPH_OK) {
      continue;
    }
    for (row = 0; row < g.height; ++row) {
      const int32_t py = y + g.yOffset + row;
      for (column = 0; column < g.width; ++column, ++bit) {
        const int32_t px = pen + g.xOffset + column;
        if (((buffer[bit >> 3] >> (7 - (bit & 7))) & 1) == 0 || px < 0 || py < 0 || px >= width ||
            py >= height) {
          continue;
        }
        if (layout == MIVO_FRAME_MONO_PAGES) {
          /* Width 128, pixel (5, 10): byte 1 * 128 + 5 = 133, bit 2. */
          frame[(uint32_t)(py >> 3) * width + (uint32_t)px] |= (uint8_t)(1u << (py & 7));
        } else {
          frame[(uint32_t)py * ((width + 7u) / 8u) + ((uint32_t)px >> 3)] |=
              (uint8_t)(0x80u >> (px & 7));
        }
      }
    }
    pen += g.xAdvance;
  }
  return pen;
}
