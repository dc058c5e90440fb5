/* SPDX-License-Identifier: MIT */
/* Compiled as C99 and as C++, every warning an error, around the headers of
 * an empty asset, of two others and of two in pieces, and around their plain listings as a
 * program writes them into an array, the empty one included. Writes each
 * array's bytes to a file of its own and prints the sizes, which the
 * script compares with the tool's files. */
#include <stdint.h>
#include <stdio.h>

/* Placed as a firmware would place them (PROGMEM on AVR), here where the
 * program can see it: main fails unless every array is. */
#define MIVO_ARRAY_ATTRIBUTES __attribute__((aligned(64)))
#include "big.bin.h"
#include "empty.bin.h"
#include "line.bin.h"
#include "pieces.bmp.h"
#include "splash.bmp.h"

/* The byte after a listing's last entry, which is no part of the stream,
 * keeps the array from being empty. */
static const unsigned char plain_empty[] = {
#include "empty.bin.txt"
    0};
static const unsigned char plain_splash[] = {
#include "splash.bmp.txt"
    0};

static int put(const char* name, const unsigned char* bytes, size_t size) {
  FILE* const file = fopen(name, "wb");
  const int wrote = file != NULL && fwrite(bytes, 1, size, file) == size;
  return file != NULL && fclose(file) == 0 && wrote;
}

int main(void) {
  const int placed = (uintptr_t)empty_bin % 64 == 0 && (uintptr_t)logo % 64 == 0 &&
                     (uintptr_t)splash_bmp % 64 == 0 && (uintptr_t)pieces_bmp_OFFSETS % 64 == 0 &&
                     (uintptr_t)big_bin_OFFSETS % 64 == 0;
  /* The offsets run from the stream's start to its end. */
  const int offsets = pieces_bmp_OFFSETS[0] == 0 &&
                      pieces_bmp_OFFSETS[pieces_bmp_PIECES] == pieces_bmp_SIZE &&
                      big_bin_OFFSETS[big_bin_PIECES] == big_bin_SIZE && big_bin_SIZE > 65535 &&
                      sizeof pieces_bmp_OFFSETS == (pieces_bmp_PIECES + 1) * 2 &&
                      pieces_bmp_PIECE_SIZE == 64 && big_bin_PIECE_SIZE == 4096;
  const int wrote =
      placed && put("empty.out", empty_bin, empty_bin_SIZE) && put("line.out", logo, logo_SIZE) &&
      put("splash.out", splash_bmp, splash_bmp_SIZE) &&
      put("plain_empty.out", plain_empty, sizeof plain_empty - 1) &&
      put("plain_splash.out", plain_splash, sizeof plain_splash - 1) &&
      put("pieces.out", pieces_bmp, pieces_bmp_SIZE) && put("big.out", big_bin, big_bin_SIZE);
  printf("%lu %lu %lu %lu %lu %lu %lu\n", (unsigned long)empty_bin_DECODED_SIZE,
         (unsigned long)logo_DECODED_SIZE, (unsigned long)splash_bmp_DECODED_SIZE,
         (unsigned long)pieces_bmp_PIECES, (unsigned long)sizeof pieces_bmp_OFFSETS[0],
         (unsigned long)big_bin_PIECES, (unsigned long)sizeof big_bin_OFFSETS[0]);
  return wrote != 0 && offsets != 0 ? 0 : 1;
}
