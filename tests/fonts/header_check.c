/* SPDX-License-Identifier: MIT */
/* The headers of mivo --font as a firmware includes them: a font packed in
 * pieces and the same font unpacked give every glyph the same record and
 * bytes through mivo_glyph and draw the same frame, and a sparse font (of
 * --text) finds each of its characters. Built with GFX_STAND_IN, Adafruit
 * GFX's record types come first and the unpacked font's GFXfont record is
 * checked against its glyphs. Prints the glyphs found. */
#ifdef GFX_STAND_IN
#include "gfxfont.h"
#endif
#include <stdio.h>
#include <string.h>

#include <mivo/glyph.h>
#include "packed.ttf.h"
#include "raw.ttf.h"
#include "sparse.ttf.h"

static unsigned char packed_buffer[packed_ttf_GLYPH_BUFFER];
static unsigned char raw_buffer[raw_ttf_GLYPH_BUFFER];
static unsigned char sparse_buffer[sparse_ttf_GLYPH_BUFFER];
static unsigned char frames[2][128 * 64 / 8];

static int same_record(const mivo_glyph_record* a, const mivo_glyph_record* b) {
  return a->bitmapOffset == b->bitmapOffset && a->width == b->width && a->height == b->height &&
         a->xAdvance == b->xAdvance && a->xOffset == b->xOffset && a->yOffset == b->yOffset;
}

int main(void) {
  unsigned long c;
  unsigned found = 0;
  mivo_glyph_record p;
  mivo_glyph_record r;
  for (c = 32; c <= 126; ++c) {
    const int a = mivo_glyph(&packed_ttf, (uint32_t)c, packed_buffer, sizeof packed_buffer, &p);
    const int b = mivo_glyph(&raw_ttf, (uint32_t)c, raw_buffer, sizeof raw_buffer, &r);
    const size_t n = ((size_t)p.width * p.height + 7) / 8;
    if (a != MIVO_GLYPH_OK || b != MIVO_GLYPH_OK || !same_record(&p, &r) ||
        memcmp(packed_buffer, raw_buffer, n) != 0) {
      printf("U+%04lX differs: %d %d\n", c, a, b);
      return 1;
    }
    ++found;
  }
  mivo_draw_text(&packed_ttf, "Hello, mivo!", 0, 12, frames[0], 128, 64, MIVO_FRAME_MONO_PAGES,
                 packed_buffer, sizeof packed_buffer);
  mivo_draw_text(&raw_ttf, "Hello, mivo!", 0, 12, frames[1], 128, 64, MIVO_FRAME_MONO_PAGES,
                 raw_buffer, sizeof raw_buffer);
  if (memcmp(frames[0], frames[1], sizeof frames[0]) != 0) {
    puts("the frames differ");
    return 1;
  }
  for (c = 0; c < sparse_ttf_GLYPHS; ++c) {
    if (mivo_glyph(&sparse_ttf, sparse_ttf_code_points[c], sparse_buffer, sizeof sparse_buffer,
                   &p) != MIVO_GLYPH_OK) {
      printf("sparse glyph %lu not found\n", c);
      return 1;
    }
    ++found;
  }
  if (mivo_glyph(&sparse_ttf, 'A', sparse_buffer, sizeof sparse_buffer, &p) != MIVO_GLYPH_MISSING) {
    puts("a character of no sparse glyph was found");
    return 1;
  }
#ifdef GFX_STAND_IN
  if (raw_ttf_gfx.first != 32 || raw_ttf_gfx.last != 126 ||
      raw_ttf_gfx.yAdvance != raw_ttf_Y_ADVANCE || raw_ttf_gfx.bitmap != raw_ttf_bitmap ||
      raw_ttf_gfx.glyph[33].width != raw_ttf_glyphs[33].width ||
      raw_ttf_gfx.glyph[94].bitmapOffset != raw_ttf_glyphs[94].bitmapOffset) {
    puts("the GFXfont record is not the font's");
    return 1;
  }
  puts("gfx");
#endif
  printf("%u\n", found);
  return 0;
}
