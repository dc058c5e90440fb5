/* SPDX-License-Identifier: MIT */
#define MIVO_BUFFER_CALL mivo_encode_buffer
/* Set ahead of the include; mivo_encode_buffer_best.c passes the same header 1. */
#define MIVO_BEST 0
#include "encoder_pieces.h"
