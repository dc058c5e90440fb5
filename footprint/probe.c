/* SPDX-License-Identifier: MIT */
/* A firmware that calls one codec call, MIVO_PROBE, and nothing else of
 * the codec: linked against the codec's library, it holds what a firmware
 * pays for that call. Linked with stub.c instead, whose call of the same
 * name does nothing, it holds the rest; the difference between the two is
 * the call's footprint, the call site and the program cancelling out.
 * MIVO_PROBE_KIND gives the call's form: 1 a step, 2 a buffer call, 3 a
 * one-shot call. The arguments come through volatile objects, so that
 * neither program is folded away. */
#include "decoder.h"
#include "encoder.h"

/* The 8051's internal RAM is for the call's own needs: the program's
 * buffers go to external RAM. */
#if defined(__SDCC_mcs51)
#define MIVO_PROBE_RAM __xdata
#else
#define MIVO_PROBE_RAM
#endif

static MIVO_PROBE_RAM CodecState state;
static MIVO_PROBE_RAM uint8_t buffer[64];
static volatile uint32_t length;
static volatile uint32_t result;

#if MIVO_PROBE_KIND == 1
int main(void) {
  int32_t counted = 0;
  result = (uint32_t)MIVO_PROBE(&state, buffer, buffer + 1, length, &counted);
  return (int)counted;
}
#elif MIVO_PROBE_KIND == 2
int main(void) {
  uint32_t written = 0;
  result = (uint32_t)MIVO_PROBE(&state, buffer, 32, buffer + 32, length, &written);
  return (int)written;
}
#else
int main(void) {
  result = MIVO_PROBE(buffer + 32, length, buffer, 32);
  return 0;
}
#endif
