/* SPDX-License-Identifier: MIT */
/* Plays an animation that mivo --frames packed, one frame at a time, into
 * one frame buffer. C and C++. */
#ifndef MIVO_PLAYER_H
#define MIVO_PLAYER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An animation of `frames` frames of `frame_bytes` bytes each, as NAME.h
 * of mivo --frames defines it (doc/animations.md): the stream holds frame
 * 0 whole, then for each later frame the pieces of its exclusive-or with
 * the frame before that changed, each piece a stream that decodes alone
 * to piece_size bytes (the last piece of a frame to what is left). Row k
 * of `held`, held_bytes = (pieces + 7) / 8 bytes from held + k *
 * held_bytes, has bit j % 8 of its byte j / 8 set when frame k stores
 * piece j. The caller fills the first five fields from NAME.h:
 *   MivoPlayer player = {logo, logo_HELD, logo_FRAME_BYTES,
 *                        logo_PIECE_SIZE, logo_FRAMES};
 * then calls mivo_play_restart before the first frame. On AVR the stream
 * and `held` are read from flash (PROGMEM, in its first 64 KiB); elsewhere
 * from memory. */
typedef struct MivoPlayer {
  const uint8_t* stream;
  const uint8_t* held;
  uint32_t frame_bytes;
  uint32_t piece_size;
  uint16_t frames;
  /* Kept by the calls: the frame the next call applies and where its
   * pieces start in the stream. */
  uint16_t next;
  uint32_t at;
} MivoPlayer;

/* Makes frame 0 the next frame. Nothing else is read or written. */
void mivo_play_restart(MivoPlayer* player);

/* Applies the next frame to `frame` (frame_bytes bytes) and returns its
 * index: frame 0 is written whole over whatever the buffer holds, and
 * frame k > 0 exclusive-ors each stored piece into the buffer, which must
 * hold frame k - 1, as the piece's bytes are decoded, leaving every other
 * byte as it is. After the last frame, frame 0 comes again. No second
 * buffer is used: beside the frame and the record, the call needs a
 * 16-byte history and its locals on the stack (doc/animations.md gives
 * the bytes on each core). With no frames or a piece_size of 0 it writes
 * nothing and returns 0. The stream must be one that mivo wrote for these
 * sizes; a damaged one gives wrong bytes and may be read past its end,
 * but nothing outside the frame is ever written. */
uint16_t mivo_play_next(MivoPlayer* player, uint8_t* frame);

#ifdef __cplusplus
}
#endif

#endif
