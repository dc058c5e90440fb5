/* SPDX-License-Identifier: MIT */
/* Bare-metal firmware in C that unpacks splash.bmp from the listing mivo
   made at build time, one packed byte per step as a product would while it
   draws its start-up screen, and checks the bytes against the original's
   length and checksum. It reports on the board's console and ends the
   emulation with exit status 0 when everything matches and 1 otherwise, a
   fault included (board.h: the MPS2 AN385 here, RISC-V's "virt" in
   examples/firmware-riscv). */
#include <mivo/decoder.h>
#include <stdint.h>

#include "board.h"
#include "original.h"

static const unsigned char packed[] = {
#include "splash.bmp.txt"
};

/* 32-bit FNV-1a, as the build computed it over the original file. */
#define FNV_BASIS 2166136261u
#define FNV_PRIME 16777619u

static bool unpack_and_check(void) {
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

bool board_main(void) {
  const bool ok = unpack_and_check();
  print(ok ? "every byte matches\n" : "the bytes differ\n");
  return ok;
}
