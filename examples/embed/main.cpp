// SPDX-License-Identifier: MIT
// The listing that mivo made from splash.bmp at build time, between the
// braces of an array as firmware holds it, unpacked with the loop that the
// README gives firmware authors and compared with the original file.
#include <cstdio>
#include <vector>

// From here to unpack() the code is the README's, line for line.
#include "decoder.h"

static const unsigned char packed[] = {
#include "splash.bmp.txt"
};

void unpack(void (*put)(unsigned char)) {
  CodecState state = {};
  unsigned char out;
  unsigned int at = 0;
  for (;;) {
    const unsigned int len = at < sizeof packed ? 1 : 0;
    const CodecResult r = decode_step(&state, &out, packed + at, len, nullptr);
    if (r == CODEC_OUTPUT_FULL) {
      put(out);
    } else if (r == CODEC_NEED_INPUT) {
      ++at;
    } else {
      break;  // CODEC_DONE: the decoder holds no byte back
    }
  }
}

namespace {

std::vector<unsigned char> unpacked;

void keep(unsigned char byte) { unpacked.push_back(byte); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: embed_example ORIGINAL\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  std::vector<unsigned char> original;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    original.push_back(static_cast<unsigned char>(c));
  }
  std::fclose(file);

  unpack(keep);
  std::size_t same = 0;
  while (same < original.size() && same < unpacked.size() && original[same] == unpacked[same]) {
    ++same;
  }
  std::printf("%zu packed bytes unpack to %zu bytes; the original has %zu\n", sizeof packed,
              unpacked.size(), original.size());
  if (same != original.size() || same != unpacked.size()) {
    std::printf("they differ from byte %zu on\n", same);
    return 1;
  }
  std::printf("every byte matches\n");
  return 0;
}
