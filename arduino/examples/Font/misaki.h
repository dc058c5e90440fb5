/* misaki: MisakiGothic Regular 8px, 24 glyphs, written by mivo --font; the bitmap's 192 bytes packed into 184 in pieces of 256; the tables 284 bytes on a 32-bit core. */
#ifndef MIVO_FONT_misaki_H
#define MIVO_FONT_misaki_H

#include <stdint.h>

#define misaki_GLYPHS 24u
#define misaki_BITMAP_SIZE 192u
#define misaki_Y_ADVANCE 8u
/* The bytes of the buffer that mivo_glyph needs for every glyph. */
#define misaki_GLYPH_BUFFER 192u
#define misaki_PIECE_SIZE 256u
#define misaki_STREAM_SIZE 184u

/* Defined before this header, it places the arrays: PROGMEM on AVR for
 * Adafruit GFX, which reads them so; mivo_glyph reads them as any data. */
#ifndef MIVO_ARRAY_ATTRIBUTES
#define MIVO_ARRAY_ATTRIBUTES
#endif

/* The records are GFXglyph where Adafruit GFX's gfxfont.h came first, else
 * mivo's mivo_glyph_record, the same fields, from mivo's Arduino library or
 * its codec. */
#ifdef _GFXFONT_H_
#define MIVO_FONT_GLYPH GFXglyph
#else
#ifdef ARDUINO
#include <mivo.h>
#else
#include <mivo/glyph.h>
#endif
#define MIVO_FONT_GLYPH mivo_glyph_record
#endif

/* The pieced stream. */
static const uint8_t misaki_bitmap[] MIVO_ARRAY_ATTRIBUTES = {
  0x00, 0x02, 0x46, 0x00, 0x01, 0x1d, 0x68, 0x40, 0x00, 0x01, 0x4c, 0xc3, 0xc0, 0xc1, 0x42, 0x47,
  0xc3, 0x03, 0xbf, 0x0a, 0x24, 0x1d, 0x78, 0x5e, 0xf8, 0xc3, 0x80, 0x32, 0xf0, 0x01, 0xe2, 0x83,
  0x03, 0x3a, 0x0a, 0x09, 0x0b, 0x19, 0x0c, 0x3e, 0x80, 0xa0, 0x27, 0x82, 0x08, 0x27, 0x13, 0x18,
  0x1f, 0x00, 0x13, 0x06, 0x0a, 0x40, 0x02, 0xe5, 0xf9, 0x01, 0x02, 0x1f, 0x10, 0x76, 0x30, 0xa1,
  0xf0, 0xf8, 0x88, 0x98, 0x80, 0x30, 0x01, 0x03, 0xda, 0xc0, 0xc7, 0x46, 0xc7, 0x07, 0x1c, 0x24,
  0x29, 0x3f, 0xfc, 0x08, 0x04, 0x20, 0x80, 0x00, 0xe6, 0x03, 0xd0, 0xc7, 0x1b, 0xb8, 0x0f, 0x10,
  0xa8, 0x02, 0xf0, 0x91, 0x0c, 0xe0, 0xff, 0x81, 0x02, 0x38, 0x5f, 0xa8, 0x0b, 0x1f, 0x6c, 0x7e,
  0x2a, 0xe8, 0x2e, 0x6c, 0x24, 0x80, 0x79, 0x89, 0x40, 0x45, 0x8a, 0xe4, 0xd3, 0xc2, 0xc7, 0x03,
  0xbf, 0x0f, 0x6a, 0x09, 0x3f, 0x0f, 0x50, 0x02, 0x3a, 0x0a, 0x18, 0x7f, 0x64, 0x10, 0x0a, 0x28,
  0x5a, 0xf8, 0xda, 0x80, 0x83, 0x8a, 0xee, 0xc2, 0x47, 0x4b, 0xc2, 0x42, 0x03, 0xc1, 0x8c, 0x0f,
  0x44, 0x1f, 0xf8, 0x32, 0x6e, 0xb8, 0x7f, 0xe0, 0x82, 0x8c, 0x07, 0x35, 0x9f, 0x01, 0xdc, 0x1f,
  0x37, 0x1b, 0x54, 0xe9, 0x0e, 0x2c, 0x7c, 0x00,
};

/* Piece k is bytes pieces[k] to pieces[k + 1] of the stream. */
static const uint32_t misaki_pieces[] MIVO_ARRAY_ATTRIBUTES = {
  0u, 184u,
};

/* bitmapOffset, width, height, xAdvance, xOffset, yOffset */
static const MIVO_FONT_GLYPH misaki_glyphs[] MIVO_ARRAY_ATTRIBUTES = {
  {0, 8, 8, 8, 0, -5}, /* U+3002 */
  {8, 8, 8, 8, 0, -5}, /* U+304F */
  {16, 8, 8, 8, 0, -5}, /* U+3055 */
  {24, 8, 8, 8, 0, -5}, /* U+3059 */
  {32, 8, 8, 8, 0, -5}, /* U+3067 */
  {40, 8, 8, 8, 0, -5}, /* U+306A */
  {48, 8, 8, 8, 0, -5}, /* U+306B */
  {56, 8, 8, 8, 0, -5}, /* U+3092 */
  {64, 8, 8, 8, 0, -5}, /* U+30A9 */
  {72, 8, 8, 8, 0, -5}, /* U+30C8 */
  {80, 8, 8, 8, 0, -5}, /* U+30D5 */
  {88, 8, 8, 8, 0, -5}, /* U+30F3 */
  {96, 8, 8, 8, 0, -5}, /* U+51FA */
  {104, 8, 8, 8, 0, -5}, /* U+54B2 */
  {112, 8, 8, 8, 0, -5}, /* U+5B57 */
  {120, 8, 8, 8, 0, -5}, /* U+5C0F */
  {128, 8, 8, 8, 0, -5}, /* U+63CF */
  {136, 8, 8, 8, 0, -5}, /* U+6587 */
  {144, 8, 8, 8, 0, -5}, /* U+65E5 */
  {152, 8, 8, 8, 0, -5}, /* U+672C */
  {160, 8, 8, 8, 0, -5}, /* U+753B */
  {168, 8, 8, 8, 0, -5}, /* U+7F8E */
  {176, 8, 8, 8, 0, -5}, /* U+8A9E */
  {184, 8, 8, 8, 0, -5}, /* U+9762 */
};

/* The character of each record, sorted. */
static const uint16_t misaki_code_points[] MIVO_ARRAY_ATTRIBUTES = {
  12290u, 12367u, 12373u, 12377u, 12391u, 12394u, 12395u, 12434u, 12457u, 12488u,
  12501u, 12531u, 20986u, 21682u, 23383u, 23567u, 25551u, 25991u, 26085u, 26412u,
  30011u, 32654u, 35486u, 38754u,
};

#ifdef MIVO_GLYPH_H
static const mivo_font misaki = {
  misaki_bitmap,
  misaki_pieces,
  (const mivo_glyph_record*)misaki_glyphs,
  misaki_code_points,
  0,
  0u, 192u, 24u, 256u, 8u};
#endif

#undef MIVO_FONT_GLYPH
#endif
