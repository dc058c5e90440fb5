/* SPDX-License-Identifier: MIT */
#define MIVO_STEP mivo_encode_step_best
/* Has to be defined before the include that compiles under it. */
#define MIVO_BEST 1
#include "encoder_step.h"
