/* SPDX-License-Identifier: MIT */
#include "player.h"

void mivo_play_restart(MivoPlayer* player) {
  const uint32_t bytes = player->frame_bytes;
  const uint32_t piece = player->piece_size;
  player->next = 0;
  player->at = 0;
  // A row of bits a frame, one bit a piece; none without frames or pieces,
  // which mivo_play_next then takes as nothing to play.
  player->held_bytes = 0;
  if (player->frames != 0 && piece != 0 && bytes != 0) {
    const uint32_t pieces = bytes / piece + (bytes % piece != 0 ? 1u : 0u);
    player->held_bytes = (uint16_t)((pieces + 7) / 8);
  }
}
