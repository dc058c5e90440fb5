/* SPDX-License-Identifier: MIT */
/* badge.png as two displays take it, unpacked with one call each: a
   three-colour e-paper panel (bwr: a black plane, then a red plane, a 0
   bit ink, as GxEPD2's writeImage(black, color, ...) reads them) and an
   indexed display (indexed2: two bits a pixel and the palette of the
   header). Each prints where it puts black and where red as text art, '#'
   for ink, so that a test can compare both with the picture. */
#include <mivo/decoder.h>
#include <stdint.h>

#include "badge.png.h"
#include "badge_colours.png.h"
#include "board.h"

#define WIDTH 24
#define HEIGHT 12
#define ROW_BYTES ((WIDTH + 7) / 8)

static uint8_t planes[badge_png_DECODED_SIZE];
static uint8_t indices[badge_colours_png_DECODED_SIZE];

/* The header's sizes are the ones drawn here. */
typedef char planes_fit[badge_png_WIDTH == WIDTH && badge_png_HEIGHT == HEIGHT &&
                                badge_png_PLANE_SIZE == ROW_BYTES * HEIGHT &&
                                badge_png_DECODED_SIZE == 2 * badge_png_PLANE_SIZE
                            ? 1
                            : -1];
typedef char indices_fit[badge_colours_png_DECODED_SIZE == (WIDTH * 2 + 7) / 8 * HEIGHT &&
                                 badge_colours_png_COLORS <= 4
                             ? 1
                             : -1];

/* A 0 bit of the plane at `plane` is ink. */
static bool inked(const uint8_t* plane, int x, int y) {
  return ((plane[y * ROW_BYTES + x / 8] >> (7 - x % 8)) & 1) == 0;
}

/* The colour of the pixel's palette entry, 0xRRGGBB. */
static unsigned long colour_at(int x, int y) {
  const unsigned bit = (unsigned)(x * 2);
  const unsigned index = (indices[y * ((WIDTH * 2 + 7) / 8) + bit / 8] >> (6 - bit % 8)) & 3;
  return index < badge_colours_png_COLORS ? badge_colours_png_palette_rgb888[index] : 0xFFFFFFul;
}

static void print_art(int which) {
  char row[WIDTH + 2];
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      bool ink = false;
      switch (which) {
        case 0:
          ink = inked(planes, x, y);
          break;
        case 1:
          ink = inked(planes + badge_png_PLANE_SIZE, x, y);
          break;
        case 2:
          ink = colour_at(x, y) == 0x000000ul;
          break;
        default:
          ink = colour_at(x, y) == 0xFF0000ul;
          break;
      }
      row[x] = ink ? '#' : '.';
    }
    row[WIDTH] = '\n';
    row[WIDTH + 1] = '\0';
    print(row);
  }
}

bool board_main(void) {
  if (mivo_decode(badge_png, badge_png_SIZE, planes, sizeof planes) != sizeof planes ||
      mivo_decode(badge_colours_png, badge_colours_png_SIZE, indices, sizeof indices) !=
          sizeof indices) {
    print("a stream does not fill its buffer\n");
    return false;
  }
  static const char* const titles[] = {"e-paper, black plane:\n", "e-paper, red plane:\n",
                                       "indexed, black entries:\n", "indexed, red entries:\n"};
  for (int which = 0; which < 4; ++which) {
    print(titles[which]);
    print_art(which);
  }
  return true;
}
