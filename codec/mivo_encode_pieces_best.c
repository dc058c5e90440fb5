/* SPDX-License-Identifier: MIT */
#define MIVO_PIECES_CALL mivo_encode_pieces_best
/* Goes with MIVO_BEST below: mivo_encode_best is itself built with 1. */
#define MIVO_WHOLE_OF_PIECE mivo_encode_best
#define MIVO_BEST 1
#include "encoder_piecewise.h"
