/* SPDX-License-Identifier: MIT */
// Where a pixel's value sits in a layout's bytes: shared by the conversion
// and by its inverse, so that the two cannot disagree.
#ifndef MIVO_IMAGE_LAYOUT_H
#define MIVO_IMAGE_LAYOUT_H

#include <cstdint>

#include "image.h"

namespace mivo::image {

// The bits of one pixel's value: 1, 2, 4, 8 or 16; bwr's 2 are bit 0 in
// the black plane and bit 1 in the red plane.
unsigned value_bits(Layout layout);

// The bytes of an alpha plane (Options::alpha) for the picture.
std::size_t alpha_size(int alpha, std::uint32_t width, std::uint32_t height);

// Stores `value` (value_bits wide) as the pixel at column x, row y of a
// `width` x `height` picture, into bytes that were zeroed.
void put_value(std::uint8_t* bytes, Layout layout, std::uint32_t width, std::uint32_t height,
               std::uint32_t x, std::uint32_t y, unsigned value);

// The value of the pixel at column x, row y.
unsigned get_value(const std::uint8_t* bytes, Layout layout, std::uint32_t width,
                   std::uint32_t height, std::uint32_t x, std::uint32_t y);

}  // namespace mivo::image

#endif
