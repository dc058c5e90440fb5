/* SPDX-License-Identifier: MIT */
/* The one translation unit that compiles stb's decoders and PNG writer,
   with the choices that make their bytes the same on every platform. C, as
   stb is written, and apart from the stage's own code, which only calls
   it. */

/* Only the four formats the stage reads: a file of another kind (TGA has
   no signature at all) must be refused, not guessed at. BMPs go to the
   stage's own reader (bmp.cpp); stb's stays for the BMP fuzzer, which
   holds the plain files to the pixels stb gives them. */
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
/* The SSE2 and NEON paths of the JPEG decoder round differently from its
   plain C, so an x86, an ARM and a WebAssembly build would draw other
   pixels from the same file. */
#define STBI_NO_SIMD
/* Memory only and 8-bit only; no failure strings, which stb keeps in a
   global. */
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
/* A damaged file can make stb read parts of its buffers that it never
   wrote (palette entries past the file's palette, above all), which would
   make the pixels depend on what memory held before. Its heap blocks come
   zeroed, and CMakeLists.txt has its locals zeroed too, so such a file
   gives the same pixels on every run and every platform. */
#include <stdlib.h>
#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(block, size) realloc(block, size)
#define STBI_FREE(block) free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
