/* SPDX-License-Identifier: MIT */
#define MIVO_WHOLE_CALL mivo_encode_best
/* The one setting, besides the call's name, that differs from mivo_encode.c. */
#define MIVO_BEST 1
#include "encoder_whole.h"
