/* SPDX-License-Identifier: MIT */
/* The codec for Arduino sketches, both directions, and the glyphs of
 * mivo --font: #include <mivo.h>. The calls and their contracts are in
 * decoder.h, encoder.h and glyph.h. */
#ifndef MIVO_H
#define MIVO_H

#include "decoder.h"
#include "encoder.h"
#include "glyph.h"

#endif
