/* SPDX-License-Identifier: MIT */
// The phases of mivo --frames: every NAME gives frames of one animation
// (a GIF all of its frames, any other picture one), which is packed once.
#ifndef MIVO_FRAME_PHASES_H
#define MIVO_FRAME_PHASES_H

#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "phases.h"

struct FrameOptions {
  // The delay of each frame whose file gives none, in milliseconds.
  std::uint32_t delay = 100;
  // The pieces' bytes; from band_rows when that is given.
  std::uint32_t piece = 64;
};

// Converts every input into frames, packs them into names.packed and lists
// them (and names.header with options.header), then plays the stream back
// into names.unpacked, and draws names.preview with options.preview; the
// phases of pack(), with its promises about the outputs. False when one
// failed.
bool pack_frames(const std::vector<std::string>& inputs, const Names& names,
                 const PackOptions& options, const FrameOptions& frames, Lines& lines);

#endif
