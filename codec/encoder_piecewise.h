/* SPDX-License-Identifier: MIT */
/* Private to mivo_encode_pieces and mivo_encode_pieces_best: a stream cut
 * into pieces that each decode alone. Each of their sources includes it
 * once, with MIVO_PIECES_CALL naming the call, MIVO_WHOLE_OF_PIECE the
 * one-shot call of its rule and MIVO_BEST the rule (0 or 1).
 *
 * Every piece is encoded as an input of its own, so none of its matches
 * reaches before its first byte. A piece but the last must also end on a
 * byte boundary, so that the next one starts on one: a literal is 9 bits
 * and a match 8, so its stream is whole bytes exactly when its literals
 * are a multiple of 8 in number, which an all-literal piece of 8k bytes
 * is. Since the first piece starts at bit 0, every piece then starts on a
 * byte of its own and is the stream of its bytes alone. The last piece has
 * no such rule: it is the one-shot call's stream of its bytes. */
#ifndef MIVO_ENCODER_PIECEWISE_H
#define MIVO_ENCODER_PIECEWISE_H

#include "encoder.h"
#include "encoder_rule.h"

/* Where the codes of a piece go: whole bytes into out until oend, then
 * only counted. A piece but the last leaves no bits behind. */
typedef struct {
  uint8_t* o;
  uint8_t* oend;
  uint32_t count; /* bytes of the piece's stream so far */
  uint32_t acc;
  unsigned nbits;
} mivo_bit_sink;

MIVO_INLINE void mivo_sink_put(mivo_bit_sink* s, uint32_t code) {
  s->acc |= code << s->nbits;
  s->nbits += MIVO_CODE_WIDTH(code);
  while (s->nbits >= 8) {
    if (s->o != s->oend) {
      *s->o++ = (uint8_t)s->acc;
    }
    ++s->count;
    s->acc >>= 8;
    s->nbits -= 8;
  }
}

/* The rule's code for position p of the n-byte piece at in, as the
 * one-shot call chooses it for that piece alone. */
MIVO_INLINE uint32_t mivo_piece_code(int best, const uint8_t* in, uint32_t p, uint32_t n) {
  const uint32_t left = n - p;
  const int lookahead = left < 8 ? (int)left : 8;
  const int filled = p + (uint32_t)lookahead < 24 ? (int)p + lookahead : 24;
  return choose_code(best, in + p, 1, filled, lookahead);
}

#if !MIVO_BEST
/* The most matches a piece's end changes: its matched bytes are at most 7
 * more than a multiple of 8. */
#define MIVO_TRIMMED 7

/* A piece of 8k bytes by the default rule. Its codes are the rule's except
 * at its end: when its matches cover e bytes more than a multiple of 8,
 * the last e of those bytes become literals, taken from the last matches
 * backwards; a match that keeps some of its bytes keeps its distance and
 * its first bytes. Since the rule's code at a position depends only on the
 * bytes, not on the codes before it, the codes after a changed match stay
 * the rule's. Two runs: the first finds those matches, the second writes. */
MIVO_INLINE void mivo_aligned_piece(const uint8_t* in, uint32_t n, mivo_bit_sink* sink) {
  uint32_t at[MIVO_TRIMMED]; /* the last matches, a ring; newest is the last */
  unsigned keep[MIVO_TRIMMED];
  unsigned newest = 0;
  unsigned extra = 0; /* matched bytes, modulo 8 */
  unsigned trimmed = 0;
  uint32_t p;
  for (p = 0; p < n;) {
    const uint32_t code = mivo_piece_code(0, in, p, n);
    const unsigned run = MIVO_CODE_RUN(code);
    if ((code & 1u) != 0) {
      newest = (newest + 1) % MIVO_TRIMMED;
      at[newest] = p;
      keep[newest] = run;
      extra = (extra + run) & 7u;
    }
    p += run;
  }
  for (; extra != 0; ++trimmed) {
    unsigned* const k = &keep[(newest + MIVO_TRIMMED - trimmed) % MIVO_TRIMMED];
    const unsigned take = extra < *k ? extra : *k;
    *k -= take;
    extra -= take;
  }
  for (p = 0; p < n;) {
    const uint32_t code = mivo_piece_code(0, in, p, n);
    const unsigned run = MIVO_CODE_RUN(code);
    const unsigned oldest = (newest + MIVO_TRIMMED + 1 - trimmed) % MIVO_TRIMMED;
    if (trimmed != 0 && p == at[oldest]) {
      unsigned i;
      if (keep[oldest] != 0) {
        mivo_sink_put(sink, MIVO_MATCH_CODE(((code >> 1) & 15u) + 1u, keep[oldest]));
      }
      for (i = keep[oldest]; i < run; ++i) {
        mivo_sink_put(sink, MIVO_LITERAL_CODE(in[p + i]));
      }
      --trimmed;
    } else {
      mivo_sink_put(sink, code);
    }
    p += run;
  }
}
#else
/* A piece of 8k bytes, as small as a stream of it that ends on a byte
 * boundary can be: the fewest bits over every parse whose literals are a
 * multiple of 8. A match may repeat any bytes of the piece already
 * encoded, up to 16 back, and a prefix of a match is one too, so from
 * position p a code reaches p + 1 as a literal (9 bits) or p + 1 to
 * p + L(p) as a match (8 bits), L(p) the longest match there. The least
 * bits V(p, r) from p to the end, after r literals modulo 8, are
 *   V(n, 0) = 0, V(n, r) = none for r != 0,
 *   V(p, r) = min(9 + V(p + 1, r + 1), 8 + V(p + m, r) for m <= L(p)),
 * found from the end backwards; the codes are then chosen from the start
 * forwards, the longest match first, a literal last, among those that keep
 * to V. Only V at positions p + 1 to p + 8 is needed at p, so the table is
 * kept for a block of positions at a time: the run backwards keeps the
 * values at the middle of the positions not yet written, the first half
 * is written, then the second (O(n log n) time, about 10 KiB of stack). */

/* The positions whose V a block's table holds, less the 9 after it. */
#define MIVO_BLOCK 64
#define MIVO_NONE UINT32_C(0xFFFFFFFF)

/* V at nine positions in a row, the first at [0]. */
typedef struct {
  uint32_t v[9][8];
} mivo_costs;

typedef struct {
  const uint8_t* in;
  uint32_t n;
  uint32_t p; /* the next position to write */
  unsigned r; /* literals written, modulo 8 */
  mivo_bit_sink* sink;
} mivo_parse;

MIVO_INLINE void mivo_copy_row(uint32_t* to, const uint32_t* from) {
  unsigned r;
  for (r = 0; r < 8; ++r) {
    to[r] = from[r];
  }
}

/* The costs at nine positions, from one record into another or a table. */
MIVO_INLINE void mivo_copy_costs(uint32_t (*to)[8], const mivo_costs* from) {
  unsigned i;
  for (i = 0; i < 9; ++i) {
    mivo_copy_row(to[i], from->v[i]);
  }
}

MIVO_INLINE uint32_t mivo_plus(uint32_t v, uint32_t bits) {
  return v == MIVO_NONE ? MIVO_NONE : v + bits;
}

/* V at p into row[0..8), from the rows of p + 1 to p + 8 at next[0..8)
 * (next[i] for p + 1 + i). */
MIVO_INLINE void mivo_costs_at(const mivo_parse* x, uint32_t p, uint32_t* row,
                               const uint32_t* const* next) {
  const uint32_t code = mivo_piece_code(1, x->in, p, x->n);
  const unsigned longest = (code & 1u) != 0 ? MIVO_CODE_RUN(code) : 0u;
  unsigned r;
  for (r = 0; r < 8; ++r) {
    uint32_t best = mivo_plus(next[0][(r + 1) & 7u], 9);
    unsigned m;
    for (m = 1; m <= longest; ++m) {
      const uint32_t v = mivo_plus(next[m - 1][r], 8);
      best = v < best ? v : best;
    }
    row[r] = best;
  }
}

/* Subtracts the least value from all: only differences matter, and they
 * stay within a few hundred bits while the values would grow with n. */
MIVO_INLINE void mivo_costs_lower(mivo_costs* c) {
  uint32_t least = MIVO_NONE;
  unsigned i;
  unsigned r;
  for (i = 0; i < 9; ++i) {
    for (r = 0; r < 8; ++r) {
      least = c->v[i][r] < least ? c->v[i][r] : least;
    }
  }
  for (i = 0; i < 9; ++i) {
    for (r = 0; r < 8; ++r) {
      c->v[i][r] = c->v[i][r] == MIVO_NONE ? MIVO_NONE : c->v[i][r] - least;
    }
  }
}

/* Moves the costs at position `from` back to position `to`. */
MIVO_NOINLINE void mivo_costs_back(const mivo_parse* x, mivo_costs* c, uint32_t from, uint32_t to) {
  for (; from > to; --from) {
    const uint32_t* next[8];
    uint32_t row[8];
    unsigned i;
    for (i = 0; i < 8; ++i) {
      next[i] = c->v[i];
    }
    mivo_costs_at(x, from - 1, row, next);
    for (i = 8; i > 0; --i) {
      mivo_copy_row(c->v[i], c->v[i - 1]);
    }
    mivo_copy_row(c->v[0], row);
    mivo_costs_lower(c);
  }
}

/* The oldest distance at which at least m bytes from p match. */
MIVO_INLINE unsigned mivo_distance_for(const uint8_t* in, uint32_t p, unsigned m) {
  unsigned d = p < 16 ? (unsigned)p : 16u;
  for (;; --d) {
    unsigned i = 0;
    while (i < m && in[p + i] == in[p + i - d]) {
      ++i;
    }
    if (i == m) {
      return d;
    }
  }
}

/* Writes the codes from x->p while it is below lo + rows (rows at most
 * MIVO_BLOCK); `after` holds V at lo + rows to lo + rows + 8 and x->p is
 * at least lo. */
MIVO_NOINLINE void mivo_write_block(mivo_parse* x, uint32_t lo, uint32_t rows,
                                    const mivo_costs* after) {
  uint32_t table[MIVO_BLOCK + 9][8];
  uint32_t i;
  mivo_copy_costs(&table[rows], after);
  for (i = rows; i > 0; --i) {
    const uint32_t* next[8];
    unsigned k;
    for (k = 0; k < 8; ++k) {
      next[k] = table[i + k];
    }
    mivo_costs_at(x, lo + i - 1, table[i - 1], next);
  }
  while (x->p < lo + rows) {
    uint32_t(*const v)[8] = &table[x->p - lo];
    const uint32_t code = mivo_piece_code(1, x->in, x->p, x->n);
    const unsigned longest = (code & 1u) != 0 ? MIVO_CODE_RUN(code) : 0u;
    uint32_t least = mivo_plus(v[1][(x->r + 1) & 7u], 9);
    unsigned m;
    for (m = 1; m <= longest; ++m) {
      const uint32_t match = mivo_plus(v[m][x->r], 8);
      least = match < least ? match : least;
    }
    for (m = longest; m > 0 && mivo_plus(v[m][x->r], 8) != least; --m) {
    }
    if (m == 0) {
      mivo_sink_put(x->sink, MIVO_LITERAL_CODE(x->in[x->p]));
      x->r = (x->r + 1) & 7u;
      ++x->p;
    } else {
      mivo_sink_put(x->sink, MIVO_MATCH_CODE(mivo_distance_for(x->in, x->p, m), m));
      x->p += m;
    }
  }
}

/* The halvings a piece of up to 2^32 bytes needs to come down to blocks. */
#define MIVO_HALVINGS 27

MIVO_INLINE void mivo_aligned_piece(const uint8_t* in, uint32_t n, mivo_bit_sink* sink) {
  mivo_parse x;
  mivo_costs end;
  unsigned i;
  unsigned r;
  x.in = in;
  x.n = n;
  x.p = 0;
  x.r = 0;
  x.sink = sink;
  for (i = 0; i < 9; ++i) {
    for (r = 0; r < 8; ++r) {
      end.v[i][r] = MIVO_NONE;
    }
  }
  end.v[0][0] = 0;
  /* at[0..depth) are the positions, decreasing, whose costs are known,
   * the piece's end first: the blocks from lo to at[depth - 1] are halved
   * until one is short enough to write, then written, the first first. A
   * loop, not a recursion, so that no compiler has to make a call
   * reentrant. */
  {
    mivo_costs known[MIVO_HALVINGS];
    uint32_t at[MIVO_HALVINGS];
    unsigned depth = 1;
    uint32_t lo = 0;
    mivo_copy_costs(known[0].v, &end);
    at[0] = n;
    while (depth != 0) {
      const uint32_t hi = at[depth - 1];
      if (hi - lo > MIVO_BLOCK) {
        const uint32_t mid = lo + (hi - lo) / 2;
        mivo_copy_costs(known[depth].v, &known[depth - 1]);
        mivo_costs_back(&x, &known[depth], hi, mid);
        at[depth++] = mid;
      } else {
        mivo_write_block(&x, lo, hi - lo, &known[depth - 1]);
        lo = hi;
        --depth;
      }
    }
  }
}
#endif

/* Piece k of the input starts at offsets[k], the stream's length after the
 * last; each piece's bytes past out_cap are only counted. */
uint32_t MIVO_PIECES_CALL(const uint8_t* in, uint32_t in_len, uint32_t piece, uint8_t* out,
                          uint32_t out_cap, uint32_t* offsets) {
  uint32_t start = 0;
  uint32_t total = 0;
  uint32_t k = 0;
  if (piece == 0 || piece % 8 != 0 || in_len > MIVO_ENCODE_MAX_INPUT) {
    return 0;
  }
  for (; in_len - start > piece; start += piece) {
    mivo_bit_sink sink;
    sink.o = out_cap > total ? out + total : out;
    sink.oend = out_cap > total ? out + out_cap : out;
    sink.count = 0;
    sink.acc = 0;
    sink.nbits = 0;
    mivo_aligned_piece(in + start, piece, &sink);
    if (offsets != 0) {
      offsets[k++] = total;
    }
    total += sink.count;
  }
  if (offsets != 0) {
    offsets[k++] = total;
  }
  if (start != in_len) {
    total += MIVO_WHOLE_OF_PIECE(in + start, in_len - start, out_cap > total ? out + total : 0,
                                 out_cap > total ? out_cap - total : 0);
    if (offsets != 0) {
      offsets[k] = total;
    }
  }
  return total;
}

#endif
