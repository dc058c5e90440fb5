/* SPDX-License-Identifier: MIT */
// An animation as mivo --frames stores it (doc/animations.md): frame 0
// whole, then each later frame as the pieces of its exclusive-or with the
// frame before that changed, and the tables that say which pieces each
// frame holds and where they start. Pure functions over memory.
#ifndef MIVO_ANIMATION_H
#define MIVO_ANIMATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "header.h"
#include "image.h"

struct Animation {
  std::uint32_t frames = 0;
  std::uint32_t frame_bytes = 0;
  std::uint32_t piece_size = 0;
  // Pieces of a frame, the last of them shorter when frame_bytes is no
  // multiple of piece_size; each frame's row of `held` has
  // (pieces + 7) / 8 bytes.
  std::uint32_t pieces = 0;
  std::vector<std::uint8_t> stream;
  // Where frame k's pieces start in the stream, the stream's size last.
  std::vector<std::uint32_t> frame_offsets;
  // Bit j % 8 of byte k * held_bytes() + j / 8: frame k stores piece j.
  std::vector<std::uint8_t> held;
  std::uint32_t held_bytes() const { return (pieces + 7) / 8; }
  std::uint32_t held_pieces() const;
};

// Stores `frames` frames of `frame_bytes` bytes each, one after another in
// `bytes`, in pieces of `piece` bytes (a multiple of 8) packed by
// mivo_encode_pieces, or mivo_encode_pieces_best with `best`. The stream
// must stay under 4 GiB, which the callers' limits on pictures ensure.
Animation store_frames(const std::vector<std::uint8_t>& bytes, std::uint32_t frame_bytes,
                       std::uint32_t piece, bool best);

// The frames' bytes as mivo_play_next gives them from the stored form, one
// after another: what NAME.dec holds.
std::vector<std::uint8_t> play_frames(const Animation& animation);

// NAME.h of an animation: the stream as the array `options.array` with its
// size macros and `options.extra_lines` (the picture's), then the macros
// <array>_FRAMES, _FRAME_BYTES, _PIECE_SIZE, _PIECES, _HELD_BYTES and the
// arrays <array>_DELAYS (milliseconds, uint16_t unless one is
// 65536 or more), <array>_FRAME_OFFSETS
// (uint16_t under 64 KiB of stream, else uint32_t) and <array>_HELD.
std::string animation_header(HeaderOptions options, const Animation& animation,
                             const std::vector<std::uint32_t>& delays);

#endif
