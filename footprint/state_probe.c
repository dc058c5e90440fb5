/* SPDX-License-Identifier: MIT */
/* Its one symbol is exactly as large as the state record, so the record's
 * size as the cross compiler lays it out can be read off the object file. */
#include "codec_state.h"

const char mivo_codec_state_bytes[sizeof(CodecState)] = {0};
