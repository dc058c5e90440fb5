/* SPDX-License-Identifier: MIT */
#include "player.h"

void mivo_play_restart(MivoPlayer* player) {
  /* With next at 0, mivo_play_next reads from the stream's start and clears the frame first. */
  player->next = 0;
  player->at = 0;
}
