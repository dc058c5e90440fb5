/* SPDX-License-Identifier: MIT */
/* Firmware in C for an ATmega328P (an Arduino Uno): it keeps the listing
 * mivo made at build time in flash, as AVR firmware keeps its constant
 * data, and unpacks it through the codec's C header, feeding the decoder
 * one packed byte at a time from flash through a one-byte buffer in RAM. It
 * checks the bytes against the original's length and checksum, reports on
 * the serial port and ends with a line the test looks for: "every byte
 * matches" when everything does, "the bytes differ" otherwise. */
#include <stdint.h>

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#include <mivo/decoder.h>
#include "original.h"

static const unsigned char packed[] PROGMEM = {
#include "splash.bmp.txt"
};

/* 32-bit FNV-1a, as the build computed it over the original file. */
#define FNV_BASIS 2166136261u
#define FNV_PRIME 16777619u

static void serial_start(void) {
  /* 9600 baud at 16 MHz; an emulator takes any rate. */
  UBRR0 = 103;
  UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
  UCSR0B = 1 << TXEN0;
}

static void put_char(char c) {
  while ((UCSR0A & (1 << UDRE0)) == 0) {
  }
  UDR0 = (uint8_t)c;
}

/* Texts stay in flash too (PSTR), so that the program takes no RAM beyond
 * its stack. */
static void print(const char* flash_text) {
  char c;
  while ((c = (char)pgm_read_byte(flash_text++)) != '\0') {
    put_char(c);
  }
}

static const char kDigits[] PROGMEM = "0123456789abcdef";

static void print_number(uint32_t n, unsigned base) {
  char digits[12];
  char* p = digits + sizeof digits;
  do {
    *--p = (char)pgm_read_byte(&kDigits[n % base]);
    n /= base;
  } while (n != 0);
  if (base == 16) {
    put_char('0');
    put_char('x');
  }
  while (p < digits + sizeof digits) {
    put_char(*p++);
  }
}

/* The next packed byte, copied from flash into the decoder's input buffer;
 * 0 bytes once the listing is used up, which tells the decoder the input
 * has ended. */
static uint32_t next_input(uint8_t* buffer, uint16_t at) {
  if (at >= sizeof packed) {
    return 0;
  }
  *buffer = pgm_read_byte(&packed[at]);
  return 1;
}

static int unpack_and_check(void) {
  CodecState state = {0};
  uint8_t in = 0;
  uint8_t byte = 0;
  uint16_t at = 0;
  int32_t counted = 0;
  uint32_t length = 0;
  uint32_t hash = FNV_BASIS;
  uint32_t len = next_input(&in, at);
  for (;;) {
    /* A byte handed back with CODEC_OUTPUT_FULL leaves the input as it is:
     * the buffer is only refilled once the decoder asks for more. */
    const CodecResult r = decode_step(&state, &byte, &in, len, &counted);
    if (r == CODEC_OUTPUT_FULL) {
      hash = (hash ^ byte) * FNV_PRIME;
      ++length;
    } else if (r == CODEC_NEED_INPUT) {
      len = next_input(&in, ++at);
    } else {
      break;
    }
  }

  print_number(sizeof packed, 10);
  print(PSTR(" packed bytes in flash unpack to "));
  print_number(length, 10);
  print(PSTR(" bytes, checksum "));
  print_number(hash, 16);
  print(PSTR(", counted "));
  print_number((uint32_t)counted, 10);
  print(PSTR("; the original has "));
  print_number(kOriginalLength, 10);
  print(PSTR(" bytes, checksum "));
  print_number(kOriginalChecksum, 16);
  print(PSTR("\n"));
  return length == kOriginalLength && hash == kOriginalChecksum && (uint32_t)counted == length;
}

int main(void) {
  serial_start();
  const int ok = unpack_and_check();
  if (ok) {
    print(PSTR("every byte matches\n"));
  } else {
    print(PSTR("the bytes differ\n"));
  }
  /* Wait until the last character has left, then stop for good. */
  while ((UCSR0A & (1 << TXC0)) == 0) {
  }
  cli();
  sleep_mode();
  for (;;) {
  }
}
