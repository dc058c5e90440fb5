/* SPDX-License-Identifier: MIT */
/* A stand-in for Adafruit GFX's gfxfont.h as its sketches see it: its
 * guard and its two record types, written here from the library's
 * documented fields. */
#ifndef _GFXFONT_H_
#define _GFXFONT_H_
#include <stdint.h>
typedef struct {
  uint16_t bitmapOffset;
  uint8_t width;
  uint8_t height;
  uint8_t xAdvance;
  int8_t xOffset;
  int8_t yOffset;
} GFXglyph;
typedef struct {
  uint8_t *bitmap;
  GFXglyph *glyph;
  uint16_t first;
  uint16_t last;
  uint8_t yAdvance;
} GFXfont;
#endif
