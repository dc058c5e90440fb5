/* SPDX-License-Identifier: MIT */
// The stage's own BMP reader, which takes every BMP before the decoding
// library could see it: run-length encoded ones and bit-field masks, which
// the library does not read, and the plain ones it reads, with the same
// pixels. doc/images.md states what it reads and how.
#ifndef MIVO_IMAGE_BMP_H
#define MIVO_IMAGE_BMP_H

#include <cstddef>
#include <cstdint>

#include "image.h"

namespace mivo::image {

// Whether the file starts with BMP's signature, "BM".
bool is_bmp(const std::uint8_t* file, std::size_t size);

// A whole BMP file into `pixels`, as decode() promises; on an error
// `pixels` is left empty.
Error decode_bmp(const std::uint8_t* file, std::size_t size, Pixels& pixels);

}  // namespace mivo::image

#endif
