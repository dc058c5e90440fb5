/* SPDX-License-Identifier: MIT */
/* The same as main.cpp, from C: the listing between the braces of an
 * array, unpacked with the C loop that the README gives firmware authors,
 * through the same C header, and compared with the original file. */
#include <stdio.h>
#include <stdlib.h>

/* From here to unpack() the code is the README's, line for line. */
#include "decoder.h"

static const unsigned char packed[] = {
#include "splash.bmp.txt"
};

void unpack(void (*put)(unsigned char)) {
  CodecState state = {0};
  unsigned char out;
  uint32_t at = 0;
  for (;;) {
    const uint32_t len = at < sizeof packed ? 1 : 0;
    const CodecResult r = decode_step(&state, &out, packed + at, len, NULL);
    if (r == CODEC_OUTPUT_FULL) {
      put(out);
    } else if (r == CODEC_NEED_INPUT) {
      ++at;
    } else {
      break;
    }
  }
}

static unsigned char unpacked[1 << 16];
static size_t unpacked_length;

static void keep(unsigned char byte) {
  if (unpacked_length < sizeof unpacked) {
    unpacked[unpacked_length] = byte;
  }
  ++unpacked_length;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: embed_example_c ORIGINAL\n");
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  unpack(keep);
  size_t same = 0;
  int c;
  while ((c = fgetc(file)) != EOF && same < unpacked_length && same < sizeof unpacked &&
         unpacked[same] == (unsigned char)c) {
    ++same;
  }
  const int whole = c == EOF && same == unpacked_length;
  fclose(file);
  printf("%zu packed bytes unpack to %zu bytes\n", sizeof packed, unpacked_length);
  if (!whole) {
    printf("they differ from the original from byte %zu on\n", same);
    return 1;
  }
  printf("every byte matches\n");
  return 0;
}
