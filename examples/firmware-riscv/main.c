/* SPDX-License-Identifier: MIT */
/* Bare-metal firmware in C for qemu's RISC-V "virt" board (rv32imc): it
 * unpacks splash.bmp from the listing mivo made at build time, one packed
 * byte per step, through the codec's C header, and checks the bytes
 * against the original's length and checksum. It reports on the board's
 * UART and ends the emulation through the board's test device: status 0
 * when everything matches, 1 otherwise, a trap included. */
#include <stdint.h>

#include <mivo/decoder.h>
#include "original.h"

static const unsigned char packed[] = {
#include "splash.bmp.txt"
};

/* The board's 16550 UART: the transmit register, and the line status
 * register whose bit 5 says there is room for a character. */
static volatile uint8_t* const uart = (volatile uint8_t*)0x10000000u;
enum { kUartData = 0, kUartStatus = 5, kUartRoom = 0x20 };

/* The board's test device ends the emulation: kPass with status 0, kFail
 * with the status in the upper half. */
static volatile uint32_t* const finisher = (volatile uint32_t*)0x100000u;
enum { kPass = 0x5555, kFail = 0x3333 };

/* 32-bit FNV-1a, as the build computed it over the original file. */
#define FNV_BASIS 2166136261u
#define FNV_PRIME 16777619u

static void print(const char* text) {
  for (; *text != '\0'; ++text) {
    while ((uart[kUartStatus] & kUartRoom) == 0) {
    }
    uart[kUartData] = (uint8_t)*text;
  }
}

static void print_number(uint32_t n, unsigned base) {
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = "0123456789abcdef"[n % base];
    n /= base;
  } while (n != 0);
  if (base == 16) {
    *--p = 'x';
    *--p = '0';
  }
  print(p);
}

static void finish(int ok) __attribute__((noreturn));
static void finish(int ok) {
  *finisher = ok ? kPass : (1u << 16) | kFail;
  for (;;) {
  }
}

static int unpack_and_check(void) {
  CodecState state = {0};
  uint8_t byte = 0;
  uint32_t at = 0;
  int32_t counted = 0;
  uint32_t length = 0;
  uint32_t hash = FNV_BASIS;
  for (;;) {
    const uint32_t len = at < sizeof packed ? 1 : 0;
    const CodecResult r = decode_step(&state, &byte, packed + at, len, &counted);
    if (r == CODEC_OUTPUT_FULL) {
      hash = (hash ^ byte) * FNV_PRIME;
      ++length;
    } else if (r == CODEC_NEED_INPUT) {
      ++at;
    } else {
      break;
    }
  }

  print_number(sizeof packed, 10);
  print(" packed bytes unpack to ");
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
  return length == kOriginalLength && hash == kOriginalChecksum && (uint32_t)counted == length;
}

/* Called by start.S. */
void firmware_main(void);
void firmware_fault(void) __attribute__((noreturn));

void firmware_main(void) {
  const int ok = unpack_and_check();
  print(ok ? "every byte matches\n" : "the bytes differ\n");
  finish(ok);
}

void firmware_fault(void) {
  print("fault\n");
  finish(0);
}
