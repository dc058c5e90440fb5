/* SPDX-License-Identifier: MIT */
#define MIVO_PIECES_CALL mivo_encode_pieces
/* Goes with MIVO_BEST below: mivo_encode is itself built with 0. */
#define MIVO_WHOLE_OF_PIECE mivo_encode
#define MIVO_BEST 0
#include "encoder_piecewise.h"
