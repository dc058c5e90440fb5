// SPDX-License-Identifier: MIT
// Plays bounce.gif, a 128 x 64 one-bit animation of 24 frames (24 KB as
// they are), from flash into one 1 KB frame buffer in an OLED's pages:
// mivo_play_next exclusive-ors into the buffer only the pieces of each
// frame that changed, decoding them straight from flash. The sketch plays
// every frame twice over and prints after each "frame K" and a checksum
// of the buffer (FNV-1a, 8 hex digits), where a sketch would send the
// buffer to the display and wait bounce_gif_DELAYS[k] milliseconds, then
// "bounce.gif played". bounce.gif.h, beside this file, is what
// `mivo --header --frames --image=mono-pages bounce.gif` writes.
#include <mivo.h>

// The header's arrays, the stream and its tables, go to flash.
#define MIVO_ARRAY_ATTRIBUTES PROGMEM
#include "bounce.gif.h"

static uint8_t frame[bounce_gif_FRAME_BYTES];
static MivoPlayer player = {bounce_gif, bounce_gif_HELD, bounce_gif_FRAME_BYTES,
                            bounce_gif_PIECE_SIZE, bounce_gif_FRAMES};

void setup() {
  Serial.begin(9600);
  mivo_play_restart(&player);
  for (uint16_t n = 0; n < 2 * bounce_gif_FRAMES; ++n) {
    const uint16_t k = mivo_play_next(&player, frame);
    uint32_t h = 2166136261UL;
    for (uint16_t i = 0; i < sizeof frame; ++i) {
      h = (h ^ frame[i]) * 16777619UL;
    }
    Serial.print(F("frame "));
    Serial.print(k);
    Serial.print(' ');
    for (int8_t shift = 28; shift >= 0; shift -= 4) {
      Serial.print((uint8_t)((h >> shift) & 15), HEX);
    }
    Serial.println();
  }
  Serial.println(F("bounce.gif played"));
  Serial.flush();
}

void loop() {}
