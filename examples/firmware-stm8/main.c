/* SPDX-License-Identifier: MIT */
/* Firmware in C for an STM8S208 (6 KB of RAM, 128 KB of flash), built with
 * SDCC: the listing mivo made stays in flash, which the STM8 reads through
 * ordinary pointers, and one call of mivo_decode unpacks all of it into a
 * buffer in RAM. The program checks the length and checksum of what it
 * got, reports over UART1 and gives its verdict, "every byte matches" when
 * everything does, "the bytes differ" otherwise; then it sends the
 * unpacked bytes themselves after a line that announces them, and stops
 * the simulator. */
#include <stdint.h>
#include <string.h>

#include "decoder.h"
#include "original.h"

static const uint8_t packed[] = {
#include "splash.bmp.txt"
};

/* 32-bit FNV-1a, as the build computed it over the original file. */
#define FNV_BASIS 2166136261u
#define FNV_PRIME 16777619u

#define UART1_SR (*(volatile uint8_t*)0x5230)
#define UART1_DR (*(volatile uint8_t*)0x5231)
#define UART1_BRR1 (*(volatile uint8_t*)0x5232)
#define UART1_BRR2 (*(volatile uint8_t*)0x5233)
#define UART1_CR2 (*(volatile uint8_t*)0x5235)
#define UART_SR_TC 0x40
#define UART_CR2_TEN 0x08

/* The simulator's interface, turned on at this RAM location by the runner,
 * far above what the program uses: 's' stops the simulation. */
#define SIMULATOR (*(volatile uint8_t*)0x1000)

static void serial_start(void) {
  /* 9600 baud from the 2 MHz clock the part starts on: a divider of 0x00d0,
   * BRR2 first. */
  UART1_BRR2 = 0x00;
  UART1_BRR1 = 0x0d;
  UART1_CR2 = UART_CR2_TEN;
}

/* One character at a time, each sent before the next goes in: ucsim's
 * UART does not raise TXE again once the first has gone. */
static void put_char(char c) {
  while ((UART1_SR & UART_SR_TC) == 0) {
  }
  UART1_DR = (uint8_t)c;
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

/* Room for the image, which the listing says it fills (checked below). */
static uint8_t image[1536];

void main(void) {
  uint32_t length;
  uint32_t hash = FNV_BASIS;
  uint32_t i;
  uint8_t ok;

  serial_start();
  length = mivo_decode(packed, sizeof packed, image, sizeof image);
  ok = length <= sizeof image;
  for (i = 0; ok && i < length; ++i) {
    hash = (hash ^ image[i]) * FNV_PRIME;
  }

  /* The port may send a stray character as it starts: a line of its own. */
  print("\n");
  print_number(sizeof packed, 10);
  print(" packed bytes in flash unpack to ");
  print_number(length, 10);
  print(" bytes, checksum ");
  print_number(hash, 16);
  print("; the original has ");
  print_number(kOriginalLength, 10);
  print(" bytes, checksum ");
  print_number(kOriginalChecksum, 16);
  print("\n");
  if (ok && length == kOriginalLength && hash == kOriginalChecksum) {
    print("every byte matches\n");
  } else {
    print("the bytes differ\n");
    ok = 0;
  }
  if (ok) {
    print("the unpacked bytes follow:\n");
    for (i = 0; i < length; ++i) {
      put_char((char)image[i]);
    }
  }
  while ((UART1_SR & UART_SR_TC) == 0) {
  }
  SIMULATOR = 's';
  for (;;) {
  }
}
