/* SPDX-License-Identifier: MIT */
#include "decoder.h"

// The history is a ring, so a byte costs one store instead of a 16-byte
// move, and a match keeps the ring index of its next source byte in `mark`:
// source and destination move on together, which also repeats a match
// longer than its distance. A match's code leaves the pending bits as soon
// as it starts; `run` then holds what is left of it. Every index is masked
// to the ring, so no record reaches outside it.
//
// Counts and indexes are uint_fast8_t and the pending bits uint_fast16_t:
// whole registers on a 32-bit core, one or two bytes on an 8-bit one, where
// each 32-bit shift, add or store is a loop or four moves. The format lets
// them be that narrow: fewer than 9 bits are pending at every return and a
// call takes at most 8 more, or 16 from none.
CodecResult decode_step(CodecState* s, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter) {
  uint_fast8_t run = (uint_fast8_t)s->run & 15u;
  // Every path sets it; the 0 only tells SDCC so, and costs no code.
  uint8_t byte = 0;
  if (run == 0) {
    uint_fast16_t bits = (uint_fast16_t)s->code_bits;
    uint32_t pos = s->in_pos;
    // Fewer than 9 bits are pending at every return, so one byte is taken
    // up front, and a second only when the first leaves them short of a
    // literal. Taken before they are known to be needed, the bytes are
    // still the ones the next codes would take from this buffer, so every
    // call answers as it would if they were taken one code at a time; the
    // check of the code's width is then made once instead of once a byte.
    // The mask keeps the shift inside the word whatever the record held.
    uint_fast8_t have = s->code_len & 15u;
    // The second byte is taken only if none were pending before the first:
    // tested so, the loop needs no register for a constant, which on
    // rv32e leaves every value in a register the call may use freely.
    while (pos < len) {
      const uint_fast8_t was = have;
      bits |= (uint_fast16_t)in[pos] << have;
      ++pos;
      have += 8;
      if (was != 0) {
        break;
      }
    }
    // Bit 0 gives the width: 8 for a match, 9 for a literal.
    const uint_fast8_t width = CODEC_MATCH_BITS + (uint_fast8_t)(~bits & 1);
    if (have < width) {
      // At the end of input the pending bits are padding, or the tail of
      // a damaged stream, and are dropped.
      if (len == 0) {
        return CODEC_DONE;
      }
      s->in_pos = 0;
      s->code_len = (uint8_t)have;
      s->code_bits = bits;
      return CODEC_NEED_INPUT;
    }
    // The three stores of each path stand in the order SDCC compiles
    // shortest for the STM8.
    s->code_bits = bits >> width;
    s->in_pos = pos;
    s->code_len = (uint8_t)(have - width);
    byte = (uint8_t)(bits >> 1);
    if ((bits & 1) != 0) {
      // distance - 1 in bits 1-4, length - 1 in bits 5-7: the source is
      // `distance` places behind the next free slot. Only the low four
      // bits of `mark` are read, and in them ~byte is -distance.
      s->mark = (uint8_t)(s->out_bit + ~byte);
      run = ((bits >> 5) & 7) + 1;
    }
  }
  if (run != 0) {
    // The source is read before the new byte is stored: at distance 16
    // they are the same slot. A match's first source goes through the
    // record too: held in a local across the branch, it cost the literal
    // path a load on Cortex-M3.
    const uint_fast8_t from = s->mark;
    byte = s->window[from & 15];
    s->mark = (uint8_t)(from + 1);
    // 0 to 14, so an 8-bit core stores a byte and three zeros.
    s->run = (int32_t)(uint_fast8_t)(run - 1);
  }
  // `out_bit` is masked where it is read, so it is stored as it comes.
  const uint_fast8_t at = s->out_bit & 15u;
  s->window[at] = byte;
  s->out_bit = (uint8_t)(at + 1);
  *out = byte;
  // Counted unsigned: it wraps instead of overflowing, and SDCC's code for
  // it is shorter.
  if (counter != 0) {
    *counter = (int32_t)((uint32_t)*counter + 1u);
  }
  return CODEC_OUTPUT_FULL;
}

// Where the core loads and stores 32-bit words at any address, and the
// first byte is the low one (Cortex-M3 and up, x86, AArch64), the buffer
// calls decode most of a stream in words (run_words); elsewhere
// (Cortex-M0, RISC-V, AVR, the SDCC targets, big-endian cores)
// they decode it a code at a time, in less code. Both give the same bytes,
// and the code at a time is what they do near the ends of the buffers on
// every core.
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && \
    (defined(__ARM_FEATURE_UNALIGNED) || defined(__x86_64__) || defined(__i386__))
#define MIVO_WORDS 1
#else
#define MIVO_WORDS 0
#endif
// Desktop and server cores guess every branch and pay some 15 cycles for a
// wrong guess; whether the next code is a literal or a match of one byte
// is a coin toss in text, so there the word loop stores either kind's byte
// without a branch. A microcontroller pays a cycle or two for a branch and
// one for every instruction, so there it branches.
#if MIVO_WORDS && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__))
#define MIVO_GUESSES_BRANCHES 1
#else
#define MIVO_GUESSES_BRANCHES 0
#endif

#if MIVO_WORDS
// The four bytes at p, the first in the low bits.
static uint32_t load_word(const uint8_t* p) {
  uint32_t w;
  __builtin_memcpy(&w, p, 4);
  return w;
}

// Stores the eight bytes at `from` to `to`, four at a time. `from` lies
// before `to`; where the two overlap, the first `to - from` bytes stored
// are the bytes before `to`, which is all a match no longer than its
// distance takes.
static void copy_eight(uint8_t* to, const uint8_t* from) {
  uint32_t w;
  __builtin_memcpy(&w, from, 4);
  __builtin_memcpy(to, &w, 4);
  __builtin_memcpy(&w, from + 4, 4);
  __builtin_memcpy(to + 4, &w, 4);
}

// Stores at op a match of distance d + 1 whose field l, its length - 1
// times 16, is not 0, and returns the end of it.
__attribute__((always_inline)) static inline uint8_t* copy_longer(uint8_t* op, unsigned d,
                                                                  unsigned l) {
  const uint8_t* from = op - d;
  if (l <= d << 4) {
    copy_eight(op, from - 1);
    return op + (l >> 4) + 1;
  }
  // Byte by byte, which repeats the bytes just stored: the length is
  // beyond the distance.
  l = (l >> 4) + 1;
  do {
    *op++ = from[-1];
    ++from;
  } while (--l != 0);
  return op;
}

// Decodes the codes from bit position p of `in` into *op_io, moving it on,
// and returns the bit position after them. It goes on while the next
// reload starts at or before in_last and the output stands at or before
// out_last; the caller makes sure that every match source lies in the
// output (16 bytes are there before *op_io), that in_last leaves at least
// 13 bytes of input, and out_last 24 bytes of room.
//
// The stream sits in a register rotated so that bit 31 holds the first bit
// of the next code, which tells a match (1) from a literal (0), and bits
// 0-7 the rest of it: the literal's byte, or the match's distance - 1 and
// length - 1. Taking a code rotates the register by its width; the bits it
// leaves behind land at the top, below bit 31, where they never reach the
// bits still to come. `m` is the count of bits still in the register less
// 9, so m >= 0 means a whole code of either kind is there. A reload reads
// the word at ip, whose bit -1 - m (0 to 8) is the next one, and moves ip
// on by exactly 3 bytes: it brings 24 to 32 bits, enough for two codes, at
// most three, which store at most 24 bytes.
//
// A match of 8 bytes or fewer that reaches no later than its own first
// byte stores eight bytes whatever its length, in two words; the bytes
// past its end are stored again, rightly, by the codes that follow, since
// at least 13 bytes of input, seven codes, follow every reload. Inlined
// into both callers, where its locals stay in registers.
__attribute__((always_inline)) static inline uint32_t run_words(const uint8_t* in, uint32_t p,
                                                                uint8_t** op_io,
                                                                const uint8_t* in_last,
                                                                uint8_t* out_last) {
  const uint8_t* ip = in + (p >> 3);
  uint8_t* op = *op_io;
  int32_t m = -1 - (int32_t)(p & 7);
  int32_t budget = 0;
  uint32_t x;
reload:
  // Reloads left before the buffers must be checked again: at 3 bytes of
  // input and at most 24 bytes of output each.
  if (--budget < 0) {
    uint32_t by_in;
    uint32_t by_out;
    if (ip > in_last || op > out_last) {
      *op_io = op;
      return (uint32_t)(ip - in) * 8 - 1 - (uint32_t)m;
    }
    by_in = (uint32_t)(in_last - ip) / 4;
    by_out = (uint32_t)(out_last - op) / 32;
    budget = (int32_t)(by_in < by_out ? by_in : by_out);
  }
  x = load_word(ip);
  ip += 3;
  {
    const unsigned k = (unsigned)-m;
    x = (x >> k) | (x << (32 - k));
  }
  m += 24;
#if MIVO_GUESSES_BRANCHES
next:
  // A literal and a match of one byte both store one byte, the one picked
  // by a mask; only longer matches branch.
  {
    const uint32_t match = x >> 31;
    const uint32_t pick = 0u - match;
    const uint32_t copied = op[-(int32_t)(x & 15) - 1];
    const unsigned width = CODEC_LITERAL_BITS - match;
    if ((x & 0x80000070u) > 0x80000000u) {
      goto longer;
    }
    *op++ = (uint8_t)((copied & pick) | (x & ~pick));
    m -= (int32_t)width;
    if (m < 0) {
      goto reload;
    }
    x = (x >> width) | (x << (32 - width));
    goto next;
  }
longer:
  op = copy_longer(op, x & 15, x & 0x70);
  m -= 8;
  if (m < 0) {
    goto reload;
  }
  x = (x >> 8) | (x << 24);
  goto next;
}
#else
  if ((x & 0x80000000u) != 0) {
    goto match;
  }
literal:
  *op++ = (uint8_t)x;
  m -= 9;
  if (m < 0) {
    goto reload;
  }
  x = (x >> 9) | (x << 23);
  if ((x & 0x80000000u) == 0) {
    goto literal;
  }
match:
  // The fields as they lie: distance - 1 in bits 0-3, (length - 1) times
  // 16 in bits 4-6.
  if ((x & 0x70) == 0) {
    // Most matches in text are of one byte: 8 bits where a literal takes 9.
    *op = op[-(int32_t)(x & 15) - 1];
    ++op;
  } else {
    op = copy_longer(op, x & 15, x & 0x70);
  }
  m -= 8;
  if (m < 0) {
    goto reload;
  }
  x = (x >> 8) | (x << 24);
  if ((x & 0x80000000u) == 0) {
    goto literal;
  }
  goto match;
}
#endif
#endif

// Codes one at a time while a match may reach before the first byte, near
// the ends of both buffers and past out_cap, where only lengths count; in
// between, words where the core has them.
uint32_t mivo_decode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap) {
  unsigned p = 0;  // bit position of the next code in in[0]
  uint32_t n = 0;  // bytes decoded
  if (in_len > MIVO_DECODE_MAX_INPUT) {
    return MIVO_DECODE_TOO_LONG;
  }
  for (;;) {
    // The next 16 bits at most, which an int of every target holds.
    unsigned v;
#if MIVO_WORDS
    if (n >= CODEC_MAX_DISTANCE && out_cap >= 24 && n <= out_cap - 24 && in_len >= 13) {
      uint8_t* op = out + n;
      const uint32_t q = run_words(in, p, &op, in + in_len - 13, out + out_cap - 24);
      n = (uint32_t)(op - out);
      in += q >> 3;
      in_len -= q >> 3;
      p = q & 7;
      continue;
    }
#endif
    if (in_len == 0) {
      return n;
    }
    v = in[0];
    if (in_len > 1) {
      v |= (unsigned)in[1] << 8;
    }
    v >>= p;
    if ((v & 1) != 0) {
      const unsigned distance = ((v >> 1) & 15) + 1;
      uint_fast8_t length = (uint_fast8_t)(((v >> 5) & 7) + 1);
      if (p != 0 && in_len == 1) {
        return n;
      }
      p += CODEC_MATCH_BITS;
      do {
        if (n < out_cap) {
          out[n] = n >= distance ? out[n - distance] : 0;
        }
        ++n;
      } while (--length != 0);
    } else {
      if (in_len == 1) {
        return n;
      }
      p += CODEC_LITERAL_BITS;
      if (n < out_cap) {
        out[n] = (uint8_t)(v >> 1);
      }
      ++n;
    }
    in += p >> 3;
    in_len -= p >> 3;
    p &= 7;
  }
}

// decode_step's own record and protocol, a call of it for each byte, so the
// two calls may even take turns on one stream. Where the core has words,
// they decode the stretch between the first 16 bytes of a call, whose
// matches may reach into the record's ring, and the ends of both buffers,
// straight into `out`; the ring then takes the last 16 bytes from there.
CodecResult decode_buffer(CodecState* s, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                          uint32_t len, uint32_t* written) {
  uint32_t n = 0;
  CodecResult r;
  for (;;) {
#if MIVO_WORDS
    // The words need no match in progress, and the pending bits (fewer
    // than 9) to be the top of the byte before in[in_pos]; their bit
    // positions stay below 2^29.
    const uint32_t pos = s->in_pos;
    const unsigned have = s->code_len;
    if (n >= CODEC_MAX_DISTANCE && s->run == 0 && out_cap - n >= 24 && pos <= len &&
        len - pos >= 13 && have <= 8 && (have == 0 || pos != 0)) {
      const uint32_t span = len - pos < ((uint32_t)1 << 26) ? len - pos : ((uint32_t)1 << 26);
      const uint8_t* const base = in + pos - (have != 0);
      uint8_t* op = out + n;
      const uint32_t p =
          run_words(base, have != 0 ? 8 - have : 0, &op, in + pos + span - 13, out + out_cap - 24);
      const uint32_t next = (uint32_t)(base - in) + (p >> 3);
      unsigned i;
      n = (uint32_t)(op - out);
      s->in_pos = next;
      s->code_bits = 0;
      s->code_len = 0;
      if ((p & 7) != 0) {
        s->code_bits = (uint32_t)in[next] >> (p & 7);
        s->code_len = (uint8_t)(8 - (p & 7));
        s->in_pos = next + 1;
      }
      for (i = 0; i < 16; ++i) {
        s->window[i] = out[n - 16 + i];
      }
      s->out_bit = 0;
    }
#endif
    if (n == out_cap) {
      r = CODEC_OUTPUT_FULL;
      break;
    }
    r = decode_step(s, out + n, in, len, 0);
    if (r != CODEC_OUTPUT_FULL) {
      break;
    }
    ++n;
  }
  *written = n;
  return r;
}
