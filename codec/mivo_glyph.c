/* SPDX-License-Identifier: MIT */
#include "decoder.h"
#include "glyph.h"

/* The index of code_point's record, or glyph_count when there is none. */
static uint32_t mivo_glyph_index(const mivo_font* font, uint32_t code_point) {
  uint32_t low = 0;
  uint32_t high = font->glyph_count;
  if (font->code_points16 == 0 && font->code_points32 == 0) {
    /* The subtraction is unsigned, so a character below first wraps to a huge index and fails the
       same test: with first 32, character 10 gives 4294967274. */
    return code_point - font->first < high ? code_point - font->first : high;
  }
  /* The first entry not below code_point, in [low, high). */
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const uint32_t at =
        font->code_points16 != 0 ? font->code_points16[mid] : font->code_points32[mid];
    if (at < code_point) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  /* low equals glyph_count when every entry is below code_point, so the bound is tested before the
     table is read. */
  if (low < font->glyph_count &&
      (font->code_points16 != 0 ? font->code_points16[low] : font->code_points32[low]) ==
          code_point) {
    return low;
  }
  return font->glyph_count;
}

int mivo_glyph(const mivo_font* font, uint32_t code_point, uint8_t* buffer, uint32_t buffer_size,
               mivo_glyph_record* glyph) {
  const uint32_t index = mivo_glyph_index(font, code_point);
  /* For a missing character this points one past the last record, so the test below compares index
     before it reads through the pointer. */
  const mivo_glyph_record* record = font->glyphs + index;
  uint32_t size;
  uint32_t piece;
  uint32_t last;
  uint32_t end;
  uint32_t at = 0;
  glyph->bitmapOffset = 0;
  glyph->width = 0;
  glyph->height = 0;
  glyph->xAdvance = 0;
  glyph->xOffset = 0;
  glyph->yOffset = 0;
  if (index == font->glyph_count ||
      (record->width == 0 && record->height == 0 && record->xAdvance == 0 &&
       record->bitmapOffset == 0 && record->xOffset == 0 && record->yOffset == 0)) {
    return MIVO_GLYPH_MISSING;
  }
  *glyph = *record;
  /* A 5 x 7 glyph has 35 bits, so 5 bytes. The cast keeps 255 * 255 from overflowing a 16-bit int. */
  size = ((uint32_t)record->width * record->height + 7) / 8;
  /* A glyph with no pixels, such as a space, still has its xAdvance; it needs neither bitmap nor
     buffer. */
  if (size == 0) {
    return MIVO_GLYPH_OK;
  }
  if (font->piece_size == 0) {
    if (buffer_size < size) {
      return MIVO_GLYPH_NO_ROOM;
    }
    for (at = 0; at < size; ++at) {
      buffer[at] = font->bitmap[record->bitmapOffset + at];
    }
    return MIVO_GLYPH_OK;
  }
  /* With piece_size 128, offset 250 and size 20: pieces 1 to 2, end 384 if the bitmap reaches that
     far, 384 - 128 = 256 bytes of buffer, and the glyph then moves from buffer[122] to buffer[0]. */
  piece = record->bitmapOffset / font->piece_size;
  last = (record->bitmapOffset + size - 1) / font->piece_size;
  end = (last + 1) * font->piece_size;
  if (end > font->bitmap_size) {
    end = font->bitmap_size;
  }
  if (end < record->bitmapOffset + size) {
    return MIVO_GLYPH_DAMAGED;
  }
  if (end - piece * font->piece_size > buffer_size) {
    return MIVO_GLYPH_NO_ROOM;
  }
  for (; piece <= last; ++piece) {
    const uint32_t start = piece * font->piece_size;
    const uint32_t want = end - start < font->piece_size ? end - start : font->piece_size;
    const uint32_t from = font->pieces[piece];
    /* Offsets that run backwards would wrap the length, so they are refused before decoding.
       pieces needs an entry after the last piece, to mark its end. */
    if (font->pieces[piece + 1] < from ||
        mivo_decode(font->bitmap + from, font->pieces[piece + 1] - from, buffer + at, want) !=
            want) {
      return MIVO_GLYPH_DAMAGED;
    }
    at += want;
  }
  /* Forwards: the glyph's bytes lie at or after where they go. */
  piece = record->bitmapOffset % font->piece_size;
  for (at = 0; at < size; ++at) {
    buffer[at] = buffer[piece + at];
  }
  return MIVO_GLYPH_OK;
}
