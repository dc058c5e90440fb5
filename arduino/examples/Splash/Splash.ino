// SPDX-License-Identifier: MIT
// Unpacks a splash screen that mivo packed and the sketch keeps in flash
// (PROGMEM), and checks it: prints the unpacked length over Serial, then
// whether the bytes match the original. The packed stream is splash.bmp.h,
// beside this file, as `mivo --header splash.bmp` writes it: the Arduino
// build copies only a sketch's .ino, .h, .c and .cpp files, so the stream
// comes as a header, not as the plain listing.
//
// Flash is not RAM on an AVR: mivo_decode_P reads the stream where it lies
// in flash, as pgm_read_byte does, and unpacks it with one call into a
// buffer in RAM, with no copy of the stream and no byte loop of the
// sketch's own.
#include <mivo.h>

// The header's array goes to flash.
#define MIVO_ARRAY_ATTRIBUTES PROGMEM
#include "splash.bmp.h"

// 32-bit FNV-1a of the original splash.bmp, which the unpacked bytes must
// reproduce.
static const uint32_t kSplashChecksum = 0x7d38026fUL;

// The unpacked picture.
static uint8_t splash[splash_bmp_DECODED_SIZE];

void setup() {
  Serial.begin(9600);

  const uint32_t length = mivo_decode_P(splash_bmp, splash_bmp_SIZE, splash, sizeof splash);
  uint32_t hash = 2166136261UL;
  for (uint16_t i = 0; i < sizeof splash; ++i) {
    hash = (hash ^ splash[i]) * 16777619UL;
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
