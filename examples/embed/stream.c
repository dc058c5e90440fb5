/* SPDX-License-Identifier: MIT */
/* The streaming loop of doc/firmware.md: splash.bmp's header unpacked a
 * few bytes at a time through a small buffer, and compared with the
 * original file. */
#include <stdio.h>

/* From here to unpack() the code is doc/firmware.md's, line for line. */
#include <mivo/decoder.h>

#include "splash.bmp.h"

/* Hands the decoded bytes to put(), 16 at a time. */
void unpack(void (*put)(const uint8_t* bytes, uint32_t n)) {
  CodecState state = {0};
  uint8_t piece[16];
  uint32_t n;
  uint32_t len = splash_bmp_SIZE;
  CodecResult r;
  do {
    r = mivo_decode_buffer(&state, piece, sizeof piece, splash_bmp, len, &n);
    put(piece, n);
    if (r == CODEC_NEED_INPUT) {
      len = 0; /* the whole stream was the one piece of input */
    }
  } while (r != CODEC_DONE);
}

static FILE* original;
static unsigned long unpacked;
static unsigned long differ_at;
static int differ;

static void check(const uint8_t* bytes, uint32_t n) {
  uint32_t i;
  for (i = 0; i < n; ++i, ++unpacked) {
    if (!differ && fgetc(original) != bytes[i]) {
      differ = 1;
      differ_at = unpacked;
    }
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: embed_stream_example ORIGINAL\n");
    return 2;
  }
  original = fopen(argv[1], "rb");
  if (original == NULL) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  unpack(check);
  if (!differ && fgetc(original) != EOF) {
    differ = 1;
    differ_at = unpacked;
  }
  fclose(original);
  printf("%lu packed bytes unpack to %lu bytes\n", (unsigned long)splash_bmp_SIZE, unpacked);
  if (differ) {
    printf("they differ from the original from byte %lu on\n", differ_at);
    return 1;
  }
  printf("every byte matches\n");
  return 0;
}
