// SPDX-License-Identifier: MIT
// Unpacks a splash screen that mivo packed and the sketch keeps in flash
// (PROGMEM), and checks it: prints the unpacked length over Serial, then
// whether the bytes match the original. The packed stream is splash.bmp.h,
// beside this file, as `mivo --header splash.bmp` writes it: the Arduino
// build copies only a sketch's .ino, .h, .c and .cpp files, so the stream
// comes as a header, not as the plain listing.
//
// Flash is not RAM on an AVR, so the decoder is fed from a small RAM buffer
// that is refilled from flash, and hands back one byte per call: the
// decoded image never has to fit in RAM, and each byte could go straight to
// a display.
#include <mivo.h>

// The header's array goes to flash.
#define MIVO_ARRAY_ATTRIBUTES PROGMEM
#include "splash.bmp.h"

// 32-bit FNV-1a of the original splash.bmp, which the unpacked bytes must
// reproduce.
static const uint32_t kSplashChecksum = 0x7d38026fUL;

// Copies the next piece of the stream from flash; 0 bytes at the end, which
// tells the decoder that the input has ended.
static uint32_t next_piece(uint8_t* piece, uint32_t room, uint32_t* taken) {
  uint32_t n = splash_bmp_SIZE - *taken;
  if (n > room) {
    n = room;
  }
  memcpy_P(piece, splash_bmp + *taken, n);
  *taken += n;
  return n;
}

void setup() {
  Serial.begin(9600);

  CodecState state;
  memset(&state, 0, sizeof state);
  uint8_t piece[16];
  uint32_t taken = 0;
  uint32_t len = next_piece(piece, sizeof piece, &taken);
  uint8_t byte;
  uint32_t length = 0;
  uint32_t hash = 2166136261UL;
  for (;;) {
    // The same piece goes back in until the decoder has taken all of it.
    const CodecResult r = decode_step(&state, &byte, piece, len, nullptr);
    if (r == CODEC_OUTPUT_FULL) {
      hash = (hash ^ byte) * 16777619UL;
      ++length;
    } else if (r == CODEC_NEED_INPUT) {
      len = next_piece(piece, sizeof piece, &taken);
    } else {
      break;
    }
  }

  Serial.print(F("Unpacked "));
  Serial.print(length);
  Serial.print(F(" bytes from "));
  Serial.print(static_cast<uint32_t>(splash_bmp_SIZE));
  Serial.println(F(" in flash"));
  if (length == splash_bmp_DECODED_SIZE && hash == kSplashChecksum) {
    Serial.println(F("splash.bmp matches"));
  } else {
    Serial.println(F("splash.bmp differs"));
  }
  Serial.flush();
}

void loop() {}
