/* SPDX-License-Identifier: MIT */
/* Firmware in C for an 8052, built with SDCC: the listing mivo made stays in
 * code memory (__code), and the decoder reads it from there, one call per
 * unpacked byte. An 8052 has 256 bytes of RAM, far less than the image, so
 * each byte is checked as it comes and none is kept: the program counts the
 * bytes and checksums them, reports over the serial port and ends with a
 * line the test looks for, "every byte matches" when everything does, "the
 * bytes differ" otherwise. Then it stops the simulator.
 *
 * The loop a __code listing needs: the decoder's input is a generic
 * pointer, which SDCC tags with the memory it points into, so the whole
 * listing is handed over in place, as the one input buffer, with its
 * length; the decoder never asks for more input, and a second call with
 * length 0 ends the stream. The output is a one-byte buffer in RAM. */
#include <8052.h>
#include <stdint.h>
#include <string.h>

#include "decoder.h"
#include "original.h"

static __code const uint8_t packed[] = {
#include "splash.bmp.txt"
};

/* 32-bit FNV-1a, as the build computed it over the original file. */
#define FNV_BASIS 2166136261u
#define FNV_PRIME 16777619u

/* The record sits in the indirectly addressed upper half of the RAM: the
 * lower half holds the registers, the call frames and the stack. */
static __idata CodecState state;

/* The simulator's interface: a command written to this external RAM
 * location, 's' stops the simulation (the runner turns it on there). */
#define SIMULATOR (*(volatile __xdata uint8_t*)0xffff)

static void serial_start(void) {
  /* 9600 baud from an 11.0592 MHz crystal: timer 1 in mode 2 reloads 0xfd,
   * and the port sends 8 data bits in mode 1. */
  SCON = 0x50;
  TMOD = 0x20;
  TH1 = 0xfd;
  TR1 = 1;
  TI = 1;
}

static void put_char(char c) {
  while (!TI) {
  }
  TI = 0;
  SBUF = (uint8_t)c;
}

static void print(const char* text) {
  while (*text != '\0') {
    put_char(*text++);
  }
}

static void print_number(uint32_t n, uint8_t base) {
  char digits[11];
  uint8_t i = sizeof digits;
  do {
    digits[--i] = "0123456789abcdef"[(uint8_t)(n % base)];
    n /= base;
  } while (n != 0);
  if (base == 16) {
    print("0x");
  }
  while (i < sizeof digits) {
    put_char(digits[i++]);
  }
}

void main(void) {
  uint8_t byte;
  uint32_t len = sizeof packed;
  uint32_t length = 0;
  uint32_t hash = FNV_BASIS;
  int32_t counted = 0;

  serial_start();
  memset(&state, 0, sizeof state);
  for (;;) {
    const CodecResult r = decode_step(&state, &byte, packed, len, &counted);
    if (r == CODEC_OUTPUT_FULL) {
      hash = (hash ^ byte) * FNV_PRIME;
      ++length;
    } else if (r == CODEC_NEED_INPUT) {
      /* All of the listing is taken: tell the decoder the input ended. */
      len = 0;
    } else {
      break;
    }
  }

  print_number(sizeof packed, 10);
  print(" packed bytes in code memory unpack to ");
  print_number(length, 10);
  print(" bytes, checksum ");
  print_number(hash, 16);
  print(", counted ");
  print_number((uint32_t)counted, 10);
  print("; the original has ");
  print_number(kOriginalLength, 10);
  print(" bytes, checksum ");
  print_number(kOriginalChecksum, 16);
  print("\n");
  if (length == kOriginalLength && hash == kOriginalChecksum && (uint32_t)counted == length) {
    print("every byte matches\n");
  } else {
    print("the bytes differ\n");
  }
  /* The last character leaves before the simulation stops. */
  while (!TI) {
  }
  SIMULATOR = 's';
  for (;;) {
  }
}
