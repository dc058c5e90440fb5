/* SPDX-License-Identifier: MIT */
#include "player.h"

#include "codec_state.h"
#include "platform.h"

// The frame buffer holds the frame, not the stream's bytes, once a piece
// is exclusive-ored into it, so a match cannot copy from the buffer as
// mivo_decode does: the piece's last 16 decoded bytes are kept apart, in a
// ring that starts zeroed at each piece, which is what a match reaching
// before a piece's first byte copies. Frame 0 is exclusive-ored into a
// buffer cleared first, so that one loop serves every frame. The codes
// are read as mivo_decode's fast codes read them, with g = 2^(7 - p) for
// the bit position p: two multiplications where AVR has no shift by a
// variable. The ring is indexed by the count of bytes decoded, modulo 16,
// and few values live across the loops, which is what keeps Cortex-M0's
// stack at 72 B: pointers into the ring took 80.

// Exclusive-ors the piece that starts at `in` into out[0..end - out);
// returns where the next piece starts.
MIVO_INLINE const uint8_t* mivo_play_piece(const uint8_t* in, uint8_t* out,
                                           const uint8_t* const end) {
  uint8_t history[CODEC_MAX_DISTANCE];
  unsigned h;         // bytes decoded, modulo 16 where the ring is read
  unsigned g = 0x80;  // 2^(7 - p) for the bit position p of the next code
  for (h = 0; h < CODEC_MAX_DISTANCE; ++h) {
    history[h] = 0;
  }
  h = 0;
  while (out != end) {
    // Bit p of in[0] at bit 7 of the product, the bits above it from in[1].
    unsigned v = (unsigned)mivo_progmem_at(in) * g;
    if ((v & 0x80) != 0) {
      // 8 bits: distance - 1 in bits 0-3 of the rest, length - 1 in bits
      // 4-6; in[1] only when the code starts inside in[0].
      unsigned length;
      if (g != 0x80) {
        v |= (unsigned)mivo_progmem_at(in + 1) * g << 8;
      }
      v >>= 8;
      ++in;
      length = ((v >> 4) & 7) + 1;
      v = h - (v & 15) - 1;  // where the match starts in the ring
      do {
        const uint8_t b = history[v & 15];
        history[h & 15] = b;
        ++h;
        ++v;
        *out++ ^= b;
      } while (--length != 0 && out != end);
    } else {
      // 9 bits: the byte in the 8 above the code's first.
      const uint8_t b = (uint8_t)((v >> 8) | (unsigned)mivo_progmem_at(in + 1) * g);
      history[h & 15] = b;
      ++h;
      *out++ ^= b;
      ++in;
      g >>= 1;
      if (g == 0) {
        g = 0x80;
        ++in;
      }
    }
  }
  // Every piece ends on a byte boundary.
  if (g != 0x80) {
    ++in;
  }
  return in;
}

uint16_t mivo_play_next(MivoPlayer* player, uint8_t* frame) {
  const uint16_t k = player->next;
  const uint8_t* in;
  const uint8_t* held;
  uint8_t* out = frame;
  uint8_t* const end = frame + player->frame_bytes;
  unsigned bits = 1;  // the frame's held bits still to take, above them a 1
  if (player->frames == 0 || player->piece_size == 0) {
    return 0;
  }
  {
    const uint32_t bytes = player->frame_bytes;
    const uint32_t piece = player->piece_size;
    const uint32_t pieces = bytes / piece + (bytes % piece != 0 ? 1u : 0u);
    held = player->held + (uint32_t)k * ((pieces + 7) / 8);
  }
  in = player->stream + (k == 0 ? 0 : player->at);
  player->next = (uint16_t)(k + 1 == player->frames ? 0 : k + 1);
  if (k == 0) {
    for (; out != end; ++out) {
      *out = 0;
    }
    out = frame;
  }
  while (out != end) {
    uint8_t* const piece_end =
        (uint32_t)(end - out) > player->piece_size ? out + player->piece_size : end;
    if (bits == 1) {
      bits = 0x100u | mivo_progmem_at(held);
      ++held;
    }
    if ((bits & 1) != 0) {
      in = mivo_play_piece(in, out, piece_end);
    }
    out = piece_end;
    bits >>= 1;
  }
  player->at = (uint32_t)(in - player->stream);
  return k;
}
