/* SPDX-License-Identifier: MIT */
/* splash.bmp's header, which mivo wrote at build time, unpacked with one
 * call into a buffer its macros size, as the quick start does, and compared
 * with the original file byte for byte. Built as C99 and as C++11. */
#include <stdio.h>

#include <mivo/decoder.h>

#include "splash.bmp.h"

static uint8_t frame[splash_bmp_DECODED_SIZE];

/* Fills the frame buffer; false if the stream says it needs another size. */
int unpack_splash(void) {
  return mivo_decode(splash_bmp, splash_bmp_SIZE, frame, sizeof frame) == sizeof frame;
}

int main(int argc, char** argv) {
  FILE* file;
  size_t same = 0;
  int c;
  int whole;
  if (argc != 2) {
    fprintf(stderr, "usage: embed_example ORIGINAL\n");
    return 2;
  }
  file = fopen(argv[1], "rb");
  if (file == NULL) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  if (!unpack_splash()) {
    printf("the stream does not decode to %lu bytes\n", (unsigned long)sizeof frame);
    fclose(file);
    return 1;
  }
  while ((c = fgetc(file)) != EOF && same < sizeof frame && frame[same] == (unsigned char)c) {
    ++same;
  }
  whole = c == EOF && same == sizeof frame;
  fclose(file);
  printf("%lu packed bytes unpack to %lu bytes\n", (unsigned long)splash_bmp_SIZE,
         (unsigned long)sizeof frame);
  if (!whole) {
    printf("they differ from the original from byte %lu on\n", (unsigned long)same);
    return 1;
  }
  printf("every byte matches\n");
  return 0;
}
