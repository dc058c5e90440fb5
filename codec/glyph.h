/* SPDX-License-Identifier: MIT */
/* Fonts that `mivo --font` writes: one glyph found and unpacked at a time,
 * and a UTF-8 string drawn into a frame buffer. C and C++; no heap, no
 * static data. doc/fonts.md states every field and bit. */
#ifndef MIVO_GLYPH_H
#define MIVO_GLYPH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A glyph's record, field for field Adafruit GFX's GFXglyph: its bitmap
 * starts at byte bitmapOffset of the unpacked bitmap and holds
 * (width * height + 7) / 8 bytes, bits most significant first, row after
 * row with no padding; its top left pixel is xOffset right of and yOffset
 * below the pen on the baseline; the pen then moves xAdvance right. */
typedef struct mivo_glyph_record {
  uint16_t bitmapOffset;
  uint8_t width;
  uint8_t height;
  uint8_t xAdvance;
  int8_t xOffset;
  int8_t yOffset;
} mivo_glyph_record;

/* A font as the header that mivo writes defines it. */
typedef struct mivo_font {
  /* piece_size 0: the bitmap itself. Otherwise the pieced stream: its
   * bytes pieces[k] to pieces[k + 1] decode alone (mivo_decode) to bytes
   * k * piece_size onwards of the bitmap, piece_size of them, or what is
   * left of bitmap_size for the last piece. */
  const uint8_t* bitmap;
  const uint32_t* pieces;
  const mivo_glyph_record* glyphs;
  /* A sparse set: glyph i is the character code_points[i], the table
   * sorted; one of the two is set, the 32-bit one when a character lies
   * past U+FFFF. Both null: glyph i is the character first + i. */
  const uint16_t* code_points16;
  const uint32_t* code_points32;
  uint32_t first;
  uint32_t bitmap_size;
  uint16_t glyph_count;
  uint16_t piece_size;
  /* The line height in pixels. */
  uint8_t y_advance;
} mivo_font;

/* What mivo_glyph returns. */
#define MIVO_GLYPH_OK 0
/* The font has no glyph for the character; *glyph is zeroed. */
#define MIVO_GLYPH_MISSING 1
/* buffer_size is less than the header's NAME_GLYPH_BUFFER needs for this
 * glyph; nothing is decoded. */
#define MIVO_GLYPH_NO_ROOM 2
/* A piece does not decode to its size: the tables and the stream are not
 * one font's. */
#define MIVO_GLYPH_DAMAGED 3

/* Finds `code_point` in the font, stores its record in *glyph and its
 * bitmap's (width * height + 7) / 8 bytes in buffer[0..]. A packed font
 * decodes the pieces that hold the glyph, whole, into buffer and moves the
 * glyph's bytes to its start: buffer_size must be at least the bytes of
 * those pieces (the header's NAME_GLYPH_BUFFER covers every glyph); an
 * unpacked one copies the glyph's bytes. Bytes of buffer past the glyph's
 * may change. A contiguous font's all-zero record counts as missing. */
int mivo_glyph(const mivo_font* font, uint32_t code_point, uint8_t* buffer, uint32_t buffer_size,
               mivo_glyph_record* glyph);

/* The layouts of mivo_draw_text's frame buffer (the picture stage's):
 * MONO_ROWS: rows top to bottom, each (width + 7) / 8 bytes, bit 7 the
 * leftmost pixel; MONO_PAGES: (height + 7) / 8 pages, each width bytes,
 * byte x of page p holding rows 8p to 8p + 7 of column x, bit 0 the top. */
#define MIVO_FRAME_MONO_ROWS 0
#define MIVO_FRAME_MONO_PAGES 1

/* Draws the NUL-terminated UTF-8 string `text` with the pen starting at
 * (x, y), as Adafruit GFX's cursor: y is the lowest row of a glyph that
 * stands on the baseline, and a glyph's top row is y + yOffset. Each
 * character's glyph (mivo_glyph, with the
 * caller's buffer) sets to 1 the frame's pixels where its bits are 1,
 * clipped to width x height, and the pen moves on by its xAdvance. '\n'
 * takes the pen back to x and y_advance lower. A character the font lacks,
 * a byte that starts no UTF-8 character, and a glyph mivo_glyph cannot
 * unpack draw nothing and move the pen by nothing. Returns the pen's x at
 * the end. */
int32_t mivo_draw_text(const mivo_font* font, const char* text, int32_t x, int32_t y,
                       uint8_t* frame, uint16_t width, uint16_t height, int layout, uint8_t* buffer,
                       uint32_t buffer_size);

#ifdef __cplusplus
}
#endif

#endif
