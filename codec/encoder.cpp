// SPDX-License-Identifier: MIT
#include "encoder.h"

// Cores with 64-bit registers get the wide form, everything else the narrow
// one (see codec_state.h); MIVO_CODEC_NARROW=1 forces the narrow one.
#if !defined(MIVO_CODEC_NARROW)
#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ >= 8
#define MIVO_CODEC_NARROW 0
#else
#define MIVO_CODEC_NARROW 1
#endif
#endif

namespace {

struct Choice {
  int length;  // 0 for a literal
  int distance;
};

struct Code {
  uint32_t bits;
  unsigned width;
  int run;  // bytes covered
};

Code code_for(Choice c, uint8_t next) {
  return c.length == 0 ? Code{uint32_t(next) << 1, CODEC_LITERAL_BITS, 1}
                       : Code{uint32_t(1 + 2 * (c.distance - 1) + 32 * (c.length - 1)),
                              CODEC_MATCH_BITS, c.length};
}

// How far a search may reach: the oldest distance and the longest length.
// The default rule examines filled - 8 distances and never lets a match run
// into the bytes it covers; the smallest streams need every byte already
// encoded (filled less the valid lookahead, at most 16) and any length the
// lookahead holds. Zero or less for either means a literal.
template <bool kBest>
inline void bounds(int filled, int mark, int& oldest, int& longest) {
  const int lookahead = 8 - mark;
  if (kBest) {
    const int history = filled - lookahead;
    oldest = history < 16 ? history : 16;
    longest = lookahead;
  } else {
    oldest = filled - 8;
    longest = lookahead < oldest ? lookahead : oldest;
  }
}

#if !MIVO_CODEC_NARROW

// window[at..at+7] as a little-endian word: byte j of the word is
// window[at + j]. A fixed-size memcpy is one load or store to GCC and Clang
// alike; the same word built from bytes is one only to GCC, and Clang's
// narrower stores would make the next word load wait.
inline uint64_t load_word(const uint8_t* p) {
  uint64_t w;
  __builtin_memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

inline void store_word(uint8_t* p, uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  __builtin_memcpy(p, &w, sizeof w);
}

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;
constexpr uint64_t kOnes = 0x0101010101010101ULL;

// 0x80 in every byte of x that is zero, and nothing else. Exact: no borrow
// or carry crosses from one byte into the next.
inline uint64_t zero_bytes(uint64_t x) { return ~(((x & kLow7) + kLow7) | x) & kHigh; }

// The number of the highest byte that holds 0x80 (1 for byte 0), for a
// word that holds 0x80 in some bytes and nothing else.
inline int top_byte(uint64_t t) {
  t |= t >> 8;
  t |= t >> 16;
  t |= t >> 32;
  return int(((t >> 7) * kOnes) >> 56);
}

// The longest length m <= longest for which some distance d <= oldest
// matches, and the largest such d on a tie; length 0 when none does. The
// default rule also needs m <= d. Needs 1 <= longest and 1 <= oldest <= 16.
//
// All sixteen distances are tried at once, one byte of a word pair per
// distance: byte d - 1 of `near` for d = 1 to 8, byte d - 9 of `far` for
// d = 9 to 16. Round i compares lookahead byte P[i] = window[7 - i] with
// window[7 - i + d] for every d, which is H(d - i) while i < d and the
// lookahead byte P[i - d] the match has just repeated after that, and
// keeps the distances that still match (and, by the default rule, are at
// least i + 1 long). The last round that keeps any gives the length, and
// the highest distance it keeps the distance. Most searches end in the
// first rounds: a byte that does not occur in the history ends it at once.
template <bool kBest>
inline Choice search(uint64_t w0, uint64_t w1, uint64_t w2, int oldest, int longest) {
  uint64_t near = oldest >= 8 ? kHigh : kHigh >> (8 * (8 - oldest));
  uint64_t far = oldest >= 16 ? kHigh : oldest <= 8 ? 0 : kHigh >> (8 * (16 - oldest));
  int length = 0;
  for (int i = 0; i < longest; ++i) {
    // window[8 - i..15 - i] and window[16 - i..23 - i].
    const uint64_t near_bytes = i == 0 ? w1 : (w0 >> (64 - 8 * i)) | (w1 << (8 * i));
    const uint64_t far_bytes = i == 0 ? w2 : (w1 >> (64 - 8 * i)) | (w2 << (8 * i));
    const uint64_t p = ((w0 >> (56 - 8 * i)) & 0xFF) * kOnes;
    const uint64_t n = near & zero_bytes(near_bytes ^ p) & (kBest ? kHigh : kHigh << (8 * i));
    const uint64_t f = far & zero_bytes(far_bytes ^ p);
    if ((n | f) == 0) {
      break;
    }
    near = n;
    far = f;
    length = i + 1;
  }
  if (length == 0) {
    return {0, 0};
  }
  return {length, far != 0 ? 8 + top_byte(far) : top_byte(near)};
}

// The lookahead held as one word while it is refilled: it goes in and out
// of the record as a whole, because a word load that overlaps narrower
// stores still in flight has to wait for them.
class Lookahead {
 public:
  explicit Lookahead(CodecState* s) : s_(s), front_(load_word(s->window)) {}

  void put(int slot, uint8_t byte) {
    const int at = 8 * slot;
    front_ = (front_ & ~(uint64_t(0xFF) << at)) | uint64_t(byte) << at;
  }
  void save() { store_word(s_->window, front_); }

  // Picks the code for the front of the lookahead and moves the `run`
  // bytes it covers from the top of the lookahead to the front of the
  // history: the 192-bit window moves up by `run` bytes, the oldest
  // history bytes drop out, and the low `run` slots keep their stale
  // values until the bytes owed overwrite them.
  template <bool kBest>
  Code code_and_shift(int filled, int mark) {
    const uint64_t w0 = front_;
    const uint64_t w1 = load_word(s_->window + 8);
    const uint64_t w2 = load_word(s_->window + 16);
    int oldest;
    int longest;
    bounds<kBest>(filled, mark, oldest, longest);
    // With the window full and the input still coming, the bounds are
    // constants and the search folds into straight-line code.
    const Choice c = longest <= 0 || oldest <= 0    ? Choice{0, 0}
                     : oldest == 16 && longest == 8 ? search<kBest>(w0, w1, w2, 16, 8)
                                                    : search<kBest>(w0, w1, w2, oldest, longest);
    const Code code = code_for(c, uint8_t(w0 >> 56));
    const int up = 8 * code.run;  // 8 to 64
    const int down = 64 - up;     // 0 to 56
    const uint64_t kept = ((uint64_t(1) << (up - 8)) << 8) - 1;
    store_word(s_->window, ((w0 << (up - 8)) << 8) | (w0 & kept));
    store_word(s_->window + 8, ((w1 << (up - 8)) << 8) | (w0 >> down));
    store_word(s_->window + 16, ((w2 << (up - 8)) << 8) | (w1 >> down));
    return code;
  }

 private:
  CodecState* s_;
  uint64_t front_;
};

#else

// Four window bytes as a little-endian word, and back: byte j of the word
// is p[j]. Every word used starts at a multiple of four in the window,
// which is 4-aligned in the record, so a fixed-size memcpy is one load or
// store even on a core without unaligned access; other compilers get the
// word built from bytes.
inline uint32_t load_word(const uint8_t* p) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t w;
  __builtin_memcpy(&w, __builtin_assume_aligned(p, 4), sizeof w);
  return w;
#else
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

inline void store_word(uint8_t* p, uint32_t w) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  __builtin_memcpy(__builtin_assume_aligned(p, 4), &w, sizeof w);
#else
  p[0] = uint8_t(w);
  p[1] = uint8_t(w >> 8);
  p[2] = uint8_t(w >> 16);
  p[3] = uint8_t(w >> 24);
#endif
}

// 0x80 in every byte of x that is zero, and nothing else. Exact: no borrow
// or carry crosses from one byte into the next.
inline uint32_t zero_bytes(uint32_t x) {
  return ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x) & 0x80808080u;
}

// The same rule as the wide search. The history's sixteen bytes are four
// words, word j holding distances 4j + 1 (low byte) to 4j + 4; one XOR
// with the next byte finds every distance whose first byte matches, so on
// most data only a few distances are compared further, byte by byte from
// the front of the lookahead: P[i] = window[7 - i] against
// window[7 - i + d] (see the wide search for why that also serves a match
// that runs into what it repeats). Distances go from the oldest down and
// only a strictly longer match replaces the one found, so the oldest wins
// a tie; the search ends once nothing can be longer.
template <bool kBest>
inline Choice search(const uint8_t* window, int oldest, int longest) {
  const uint8_t* const p = window + 7;
  const uint32_t next = p[0] * 0x01010101u;
  Choice c = {0, 0};
  // Word j covers window[8 + 4j..11 + 4j]; the oldest comes first.
  const uint8_t* word = window + 20;
  for (int top = 16; top > 0; top -= 4, word -= 4) {
    // By the default rule a distance allows at most as many bytes, so no
    // distance at or below the length found can beat it.
    if (!kBest && top <= c.length) {
      break;
    }
    if (top - 3 > oldest) {
      continue;
    }
    uint32_t hits = zero_bytes(load_word(word) ^ next);
    if (oldest < top) {
      hits &= 0x80808080u >> (8 * (top - oldest));
    }
    for (int d = top; hits != 0; --d, hits <<= 8) {
      if ((hits & 0x80000000u) == 0) {
        continue;
      }
      const int limit = kBest || d > longest ? longest : d;
      int m = 1;
      while (m < limit && p[-m] == p[d - m]) {
        ++m;
      }
      if (m > c.length) {
        c.length = m;
        c.distance = d;
        if (m == longest) {
          return c;
        }
      }
    }
  }
  return c;
}

// The lookahead in place, as a core without 64-bit registers handles it
// best: bytes go straight into their slots.
class Lookahead {
 public:
  explicit Lookahead(CodecState* s) : w_(s->window) {}

  void put(int slot, uint8_t byte) { w_[slot] = byte; }
  // Nothing to store: the bytes went straight into the window. A member
  // all the same, so that both forms read alike in the step.
  void save() const {}  // NOLINT(readability-convert-member-functions-to-static)

  // Picks the code for the front of the lookahead, then moves the window
  // up by the `run` bytes it covers (see the wide form), as six words.
  template <bool kBest>
  Code code_and_shift(int filled, int mark) {
    int oldest;
    int longest;
    bounds<kBest>(filled, mark, oldest, longest);
    const Choice c =
        longest <= 0 || oldest <= 0 ? Choice{0, 0} : search<kBest>(w_, oldest, longest);
    const Code code = code_for(c, w_[7]);
    // Whole words first, then a byte at a time: one byte, after a literal
    // or a one-byte match, is by far the commonest move.
    const int skip = code.run & 12;  // 0, 4 or 8 bytes
    if (skip != 0) {
      uint8_t* to = w_ + 20;
      for (int n = 6 - (skip >> 2); n > 0; --n, to -= 4) {
        store_word(to, load_word(to - skip));
      }
    }
    for (int bytes = code.run & 3; bytes != 0; --bytes) {
      uint32_t below = load_word(w_);
      store_word(w_, below << 8);
      for (uint8_t* to = w_ + 4; to != w_ + 24; to += 4) {
        const uint32_t w = load_word(to);
        store_word(to, w << 8 | below >> 24);
        below = w;
      }
    }
    return code;
  }

 private:
  uint8_t* w_;
};

#endif

// The step of either encoder. Fields live in locals for the whole call and
// go back to the record at the end: a store through a byte pointer (the
// output) could alias any field, and would otherwise force every field to
// be reloaded. Each field that indexes or shifts is clamped to its range
// first, so that a record of arbitrary bytes stays inside the window and
// the output byte.
template <bool kBest>
inline CodecResult encode(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                          int32_t* counter) {
  // `filled` and `mark` change at most once per input byte and stay in the
  // record, which leaves registers for the rest on small cores.
  // Out-of-range values are only ever stray ones, so the record is written
  // only then.
  int32_t run = s->filled <= 0 ? 8 : s->run;
  if (uint32_t(s->filled) > 24) {
    s->filled = s->filled < 0 ? 0 : 24;
  }
  if (uint32_t(run) > 8) {
    run = 8;
  }
  if (s->mark > 8) {
    s->mark = 8;
  }
  uint32_t code_bits = s->code_bits;
  unsigned code_len = s->code_len;
  uint32_t in_pos = s->in_pos;
  uint32_t out_pos = s->out_pos;
  unsigned out_bit = s->out_bit & 7u;

  CodecResult result;
  for (;;) {
    if (code_len == 0) {
      // Refill the lookahead slots the last code freed, the first byte owed
      // in the highest one. At the end of input the bytes owed never come:
      // their slots stay empty and `mark` counts them.
      Lookahead lookahead(s);
      if (run == 1 && in_pos < len) {
        // After a literal or a one-byte match, the commonest case: one byte
        // into the lowest slot.
        lookahead.put(0, in[in_pos++]);
        run = 0;
        s->filled += s->filled < 24 ? 1 : 0;
      } else if (len == 0) {
        s->mark = uint8_t(s->mark + run);
        run = 0;
      } else {
        while (run != 0 && in_pos < len) {
          --run;
          lookahead.put(run, in[in_pos++]);
          s->filled += s->filled < 24 ? 1 : 0;
        }
        if (run != 0) {
          lookahead.save();
          result = CODEC_NEED_INPUT;
          break;
        }
      }
      if (s->mark >= 8) {
        lookahead.save();
        result = CODEC_DONE;
        break;
      }
      // The shift stores the new lookahead with the rest of the window.
      const Code code = lookahead.template code_and_shift<kBest>(s->filled, s->mark);
      code_bits = code.bits;
      code_len = code.width;
      run = code.run;
    }

    // Place the code's bits. A byte completed here stays in the buffer until
    // the next bit needs room, so CODEC_OUTPUT_FULL only ever hands over
    // complete bytes.
    if (out_pos >= 1) {
      result = CODEC_OUTPUT_FULL;
      break;
    }
    uint8_t byte = out[0];
    if (out_bit == 0) {
      // A new byte begins. The caller reads the counter only once the step
      // has returned, so it can be counted at once.
      if (counter != nullptr) {
        ++*counter;
      }
      byte = 0;
    }
    out[0] = uint8_t(byte | (code_bits << out_bit));
    const unsigned room = 8 - out_bit;
    if (code_len > room) {
      code_bits >>= room;
      code_len -= room;
      out_pos = 1;
      out_bit = 0;
    } else {
      out_bit += code_len;
      code_len = 0;
      code_bits = 0;
      if (out_bit == 8) {
        out_pos = 1;
        out_bit = 0;
      }
    }
  }

  if (result == CODEC_NEED_INPUT) {
    in_pos = 0;
  } else if (result == CODEC_OUTPUT_FULL) {
    out_pos = 0;
    out_bit = 0;
  }
  s->run = run;
  s->code_bits = code_bits;
  s->code_len = uint8_t(code_len);
  s->in_pos = in_pos;
  s->out_pos = out_pos;
  s->out_bit = uint8_t(out_bit);
  s->produced = 0;
  return result;
}

}  // namespace

CodecResult encode_step(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter) {
  return encode<false>(s, out, in, len, counter);
}

CodecResult encode_step_best(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                             int32_t* counter) {
  return encode<true>(s, out, in, len, counter);
}
