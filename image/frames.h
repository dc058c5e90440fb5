// SPDX-License-Identifier: MIT
// The frames of an animation (mivo --frames): every frame of a GIF, drawn
// over the frames before it as the GIF's disposal says, or one picture as
// one frame. Pure functions over memory, as the rest of the stage.
#ifndef MIVO_IMAGE_FRAMES_H
#define MIVO_IMAGE_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image.h"

namespace mivo::image {

// The frames of a file, and for each the delay its file gives in
// milliseconds; -1 for a picture that gives none (every format but GIF).
struct Frames {
  Error error = Error::none;
  std::vector<Pixels> frames;
  std::vector<int> delays;
};

// A GIF's frames as stb_image composites them: each frame drawn over what
// the one before left after its disposal (none or kept: as it was;
// background: those pixels cleared to transparent; previous: those pixels
// as they were before it), transparent pixels showing what lies beneath.
// Any other picture gives decode()'s one frame. Error::too_large when the
// frames hold more than kMaxPixels in all, counted from the file's blocks
// before any pixel is decoded; on an error the frames are empty.
Frames decode_frames(const std::uint8_t* file, std::size_t size);

// The number of images a GIF's blocks announce, walking them from the
// header to the trailer or the file's end, without decoding any; 0 when
// the file is no GIF or its blocks are cut short before the first image.
std::size_t gif_image_count(const std::uint8_t* file, std::size_t size);

// `frames` frames of converted bytes, one after another, drawn as draw()
// draws each, top to bottom in one 8-bit RGB PNG `width` wide and `frames`
// times `height` tall. Error::wrong_size, leaving `png` empty, when `size`
// is not `frames` frames of converted_size(layout, width, height) bytes,
// or there is no pixel or more than kMaxPixels in all.
Error preview_frames_png(const std::uint8_t* bytes, std::size_t size, std::uint32_t width,
                         std::uint32_t height, std::size_t frames, Layout layout,
                         std::vector<std::uint8_t>& png);

}  // namespace mivo::image

#endif
