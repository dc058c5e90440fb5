/* SPDX-License-Identifier: MIT */
/* The codec for Arduino sketches, both directions: #include <mivo.h>. The
 * calls and their contracts are in decoder.h, encoder.h and player.h. */
#ifndef MIVO_H
#define MIVO_H

#include "decoder.h"
#include "encoder.h"
#include "player.h"

#endif
