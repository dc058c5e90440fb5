/* SPDX-License-Identifier: MIT */
#define MIVO_STEP encode_step
#define MIVO_BEST 0
#include "encoder_step.h"
