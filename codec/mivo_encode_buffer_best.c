/* SPDX-License-Identifier: MIT */
#define MIVO_BUFFER_CALL mivo_encode_buffer_best
/* Apart from the call's name, all that differs from mivo_encode_buffer.c. */
#define MIVO_BEST 1
#include "encoder_pieces.h"
