/* SPDX-License-Identifier: MIT */
#define MIVO_WHOLE_CALL mivo_encode
/* Must precede the include, whose text sees it; mivo_encode_best.c sets 1. */
#define MIVO_BEST 0
#include "encoder_whole.h"
