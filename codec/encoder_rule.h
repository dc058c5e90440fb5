/* SPDX-License-Identifier: MIT */
/* Private to the encoder's sources: the codes as the stream holds them
 * (codec_state.h) and the rule that chooses them, once for every encoder.
 * Each encoder call folds one rule in: `best` is a constant wherever these
 * are inlined. */
#ifndef MIVO_ENCODER_RULE_H
#define MIVO_ENCODER_RULE_H

#include "codec_state.h"
#include "platform.h"

/* A code is its bits, lowest first: bit 0 tells a match (8 bits) from a
 * literal (9 bits). The encoders pack and unpack a code only through
 * these; the decoders read its fields where they decode it. */
#define MIVO_LITERAL_CODE(byte) ((uint32_t)(byte) << 1)
#define MIVO_MATCH_CODE(distance, length) ((uint32_t)(1 + 2 * ((distance)-1) + 32 * ((length)-1)))
/* The code's width in bits, and the bytes it covers. */
#define MIVO_CODE_WIDTH(code) (CODEC_LITERAL_BITS - (unsigned)((code)&1u))
#define MIVO_CODE_RUN(code) (((code)&1u) != 0 ? (unsigned)((code) >> 5) + 1u : 1u)

/* The encoder's rule, which every faster search implements: the code for
 * the position whose next byte is next[0]. Byte i of the lookahead P is
 * next[i * step] and the history byte d positions back is next[-d * step]:
 * step is 1 for bytes in stream order, -1 for encode_step's window, whose
 * lookahead runs downwards. `filled` counts the bytes taken in so far,
 * at most 24, and `lookahead` the valid bytes of P, 1 to 8.
 *
 * The code is the longest match of m bytes at some distance d, the oldest
 * (largest) d on a tie, else a literal of P[0]. The default rule examines
 * d up to filled - 8 and m up to min(lookahead, d), so a match never runs
 * into the bytes it covers. The smallest streams (best) examine d up to
 * every byte already encoded, at most 16, and m up to the lookahead: a
 * match may then repeat bytes it has just produced. */
/* `best` is tested as C tests an int: spelled `best != 0`, SDCC keeps one
 * more byte of the 8051's internal RAM, which mivo_encode_buffer lacks. */
/* NOLINTBEGIN(readability-implicit-bool-conversion) */
MIVO_INLINE uint32_t choose_code(int best, const uint8_t* next, int step, int filled,
                                 int lookahead) {
  const int history = filled - lookahead;
  const int oldest = best ? (history < 16 ? history : 16) : filled - 8;
  const int longest = best || lookahead < oldest ? lookahead : oldest;
  int length = 0;
  int distance = 0;
  int d;
  for (d = oldest; d > 0; --d) {
    const int limit = best || d > longest ? longest : d;
    const uint8_t* p = next;
    const uint8_t* h = next - d;
    int m = 0;
    if (step < 0) {
      h = next + d;
    }
    /* By the default rule no distance at or below the length found can
     * beat it. */
    if (!best && d <= length) {
      break;
    }
    while (m < limit && *p == *h) {
      ++m;
      p += step;
      h += step;
    }
    if (m > length) {
      length = m;
      distance = d;
      if (m == longest) {
        break;
      }
    }
  }
  return length == 0 ? MIVO_LITERAL_CODE(next[0]) : MIVO_MATCH_CODE(distance, length);
}
/* NOLINTEND(readability-implicit-bool-conversion) */

#endif
