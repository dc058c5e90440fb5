/* SPDX-License-Identifier: MIT */
#include "player.h"

#include "codec_state.h"
#include "platform.h"

// The frame buffer holds the frame, not the stream's bytes, once a piece
// is exclusive-ored into it, so a match cannot copy from the buffer as
// mivo_decode does: the piece's last 16 decoded bytes are kept apart, in a
// ring indexed by the count of bytes decoded, modulo 16. It starts zeroed
// at each piece, which is what a match reaching before a piece's first
// byte copies. Frame 0 is written, every later frame exclusive-ored:
// (old & keep) ^ byte with keep 0 or 0xFF, one loop for both.
uint16_t mivo_play_next(MivoPlayer* player, uint8_t* frame) {
  const uint16_t k = player->next;
  const uint32_t piece_size = player->piece_size;
  const uint8_t* in = player->stream + player->at;
  const uint8_t* held;
  uint8_t* out = frame;
  uint8_t* const end = frame + player->frame_bytes;
  const uint_fast8_t keep = k == 0 ? 0x00 : 0xFF;
  uint8_t history[CODEC_MAX_DISTANCE];
  uint_fast8_t held_byte = 0;
  uint_fast8_t bit = 0;
  if (player->frames == 0 || piece_size == 0) {
    return 0;
  }
  {
    const uint32_t pieces = player->frame_bytes / piece_size +
                            (player->frame_bytes % piece_size != 0 ? 1u : 0u);
    held = player->held + (uint32_t)k * ((pieces + 7) / 8);
  }
  if (k == 0) {
    in = player->stream;
  }
  while (out != end) {
    uint8_t* const piece_end = (uint32_t)(end - out) > piece_size ? out + piece_size : end;
    if (bit == 0) {
      held_byte = mivo_progmem_at(held);
      ++held;
      bit = 1;
    }
    if ((held_byte & bit) != 0) {
      unsigned p = 0;  // bit position of the next code in in[0]
      uint_fast8_t h = 0;
      uint_fast8_t i;
      for (i = 0; i < CODEC_MAX_DISTANCE; ++i) {
        history[i] = 0;
      }
      while (out != piece_end) {
        unsigned v = (unsigned)mivo_progmem_at(in) >> p;
        if ((v & 1) != 0) {
          // 8 bits: distance - 1 in bits 1-4, length - 1 in bits 5-7; the
          // next byte only when the code starts inside this one.
          uint_fast8_t distance;
          uint_fast8_t length;
          if (p != 0) {
            v |= (unsigned)mivo_progmem_at(in + 1) << (8 - p);
          }
          ++in;
          distance = (uint_fast8_t)(((v >> 1) & 15) + 1);
          length = (uint_fast8_t)(((v >> 5) & 7) + 1);
          do {
            const uint_fast8_t b = history[(h - distance) & 15];
            history[h & 15] = (uint8_t)b;
            ++h;
            *out = (uint8_t)((*out & keep) ^ b);
            ++out;
          } while (--length != 0 && out != piece_end);
        } else {
          // 9 bits: the byte in bits 1-8.
          uint_fast8_t b;
          v |= (unsigned)mivo_progmem_at(in + 1) << (8 - p);
          b = (uint_fast8_t)((v >> 1) & 0xFF);
          history[h & 15] = (uint8_t)b;
          ++h;
          *out = (uint8_t)((*out & keep) ^ b);
          ++out;
          ++in;
          if (++p == 8) {
            p = 0;
            ++in;
          }
        }
      }
      // Every piece ends on a byte boundary.
      if (p != 0) {
        ++in;
      }
    } else {
      out = piece_end;
    }
    bit = (uint_fast8_t)((bit << 1) & 0xFF);
  }
  player->at = (uint32_t)(in - player->stream);
  player->next = (uint16_t)(k + 1 == player->frames ? 0 : k + 1);
  return k;
}
