/* SPDX-License-Identifier: MIT */
/* The start-up screen of a 128 x 64 OLED: splash.png, converted at build
   time into the controller's page layout and packed, unpacked with one
   call into the frame buffer a driver would send to the display, and
   printed on the board's console as text art, '#' for a lit pixel, so that
   a test can compare it with the picture. */
#include <mivo/decoder.h>
#include <stdint.h>

#include "board.h"
#include "splash.png.h"

#define WIDTH 128
#define HEIGHT 64

/* The frame buffer of an SSD1306: 8 pages of 128 columns, bit 0 the top. */
static uint8_t frame[WIDTH * HEIGHT / 8];

/* The header's sizes are the display's: a picture of another size fails
   the build here, not on the screen. */
typedef char picture_fits_the_frame[splash_png_WIDTH == WIDTH && splash_png_HEIGHT == HEIGHT &&
                                            splash_png_DECODED_SIZE == sizeof frame
                                        ? 1
                                        : -1];

bool board_main(void) {
  if (mivo_decode(splash_png, splash_png_SIZE, frame, sizeof frame) != sizeof frame) {
    print("the stream does not fill the frame buffer\n");
    return false;
  }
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
