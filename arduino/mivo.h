/* SPDX-License-Identifier: MIT */
/* The codec for Arduino sketches, both directions, the glyphs of mivo
 * --font and the player of mivo --frames: #include <mivo.h>. The calls
 * and their contracts are in decoder.h, encoder.h, glyph.h and player.h. */
#ifndef MIVO_H
#define MIVO_H

#include "decoder.h"
#include "encoder.h"
#include "glyph.h"
#include "player.h"

#endif
