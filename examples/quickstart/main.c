/* SPDX-License-Identifier: MIT */
#include <mivo/decoder.h>

#include "board.h"
#include "splash.bmp.h"

static uint8_t frame[splash_bmp_DECODED_SIZE];

int main(void) {
  /* The decoded length; mivo_decode never writes more than sizeof frame. */
  uint32_t n = mivo_decode(splash_bmp, splash_bmp_SIZE, frame, sizeof frame);
  board_print("splash.bmp: ");
  board_print_number(n);
  board_print(n == sizeof frame ? " bytes, as packed\n" : " bytes, not as packed\n");
  return n == sizeof frame ? 0 : 1;
}
