#include "encoder.h"

namespace {

// window[at..at+7] as a little-endian word: byte j of the word is
// window[at + j]. Written byte by byte so that it stays portable; compilers
// fold it into a single load where the target allows one.
inline std::uint64_t load_word(const std::uint8_t* p) {
  return std::uint64_t(p[0]) | std::uint64_t(p[1]) << 8 | std::uint64_t(p[2]) << 16 |
         std::uint64_t(p[3]) << 24 | std::uint64_t(p[4]) << 32 | std::uint64_t(p[5]) << 40 |
         std::uint64_t(p[6]) << 48 | std::uint64_t(p[7]) << 56;
}

inline void store_word(std::uint8_t* p, std::uint64_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
  p[4] = std::uint8_t(v >> 32);
  p[5] = std::uint8_t(v >> 40);
  p[6] = std::uint8_t(v >> 48);
  p[7] = std::uint8_t(v >> 56);
}

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// 0x80 in every byte of x that is zero, and nothing else. Exact: no borrow
// or carry crosses from one byte into the next.
inline std::uint64_t zero_bytes(std::uint64_t x) { return ~(((x & kLow7) + kLow7) | x) & kHigh; }

// The number of the highest byte that holds 0x80 (1 for byte 0), for a
// word that holds 0x80 in some bytes and nothing else.
inline int top_byte(std::uint64_t t) {
  t |= t >> 8;
  t |= t >> 16;
  t |= t >> 32;
  return int(((t >> 7) * kOnes) >> 56);
}

struct Choice {
  int length;  // 0 for a literal
  int distance;
};

// The longest length m <= longest for which some distance d with
// m <= d <= oldest matches, and the largest such d on a tie; length 0 when
// none does. Needs 1 <= longest <= oldest.
//
// All sixteen distances are tried at once, one byte of a word pair per
// distance: byte d - 1 of `near` for d = 1 to 8, byte d - 9 of `far` for
// d = 9 to 16. Round i compares lookahead byte P[i] = window[7 - i] with
// H(d - i) = window[7 - i + d] for every d, and keeps the distances that
// still match and are at least i + 1 long. The last round that keeps any
// gives the length, and the highest distance it keeps the distance. Most
// searches end in the first rounds: a byte that does not occur in the
// history ends it at once.
inline Choice search(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2, int oldest,
                     int longest) {
  std::uint64_t near = oldest >= 8 ? kHigh : kHigh >> (8 * (8 - oldest));
  std::uint64_t far = oldest >= 16 ? kHigh : oldest <= 8 ? 0 : kHigh >> (8 * (16 - oldest));
  int length = 0;
  for (int i = 0; i < longest; ++i) {
    // window[8 - i..15 - i] and window[16 - i..23 - i].
    const std::uint64_t near_bytes = i == 0 ? w1 : (w0 >> (64 - 8 * i)) | (w1 << (8 * i));
    const std::uint64_t far_bytes = i == 0 ? w2 : (w1 >> (64 - 8 * i)) | (w2 << (8 * i));
    const std::uint64_t p = ((w0 >> (56 - 8 * i)) & 0xFF) * kOnes;
    const std::uint64_t n = near & zero_bytes(near_bytes ^ p) & (kHigh << (8 * i));
    const std::uint64_t f = far & zero_bytes(far_bytes ^ p);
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

struct Code {
  std::uint32_t bits;
  unsigned width;
  int run;  // bytes covered
};

// Picks the code for the front of the lookahead. The window comes as its
// three words (see load_word); nothing in the record changes.
Code choose_code(const CodecState* s, std::uint64_t w0, std::uint64_t w1, std::uint64_t w2) {
  const int lookahead = 8 - int(s->mark);
  const int oldest = s->filled - 8;
  const int longest = lookahead < oldest ? lookahead : oldest;
  // With the window full and the input still coming, the bounds are
  // constants and the search folds into straight-line code.
  const Choice c = longest <= 0                   ? Choice{0, 0}
                   : oldest == 16 && longest == 8 ? search(w0, w1, w2, 16, 8)
                                                  : search(w0, w1, w2, oldest, longest);
  return c.length == 0 ? Code{std::uint32_t(w0 >> 56) << 1, CODEC_LITERAL_BITS, 1}
                       : Code{std::uint32_t(1 + 2 * (c.distance - 1) + 32 * (c.length - 1)),
                              CODEC_MATCH_BITS, c.length};
}

// Moves the `run` bytes just coded from the top of the lookahead to the
// front of the history: the 192-bit window moves up by `run` bytes, the
// oldest history bytes drop out, and the low `run` slots keep their stale
// values until the bytes owed overwrite them.
void shift_window(CodecState* s, std::uint64_t w0, std::uint64_t w1, std::uint64_t w2, int run) {
  const int up = 8 * run;    // 8 to 64
  const int down = 64 - up;  // 0 to 56
  const std::uint64_t kept = ((std::uint64_t(1) << (up - 8)) << 8) - 1;
  store_word(s->window, ((w0 << (up - 8)) << 8) | (w0 & kept));
  store_word(s->window + 8, ((w1 << (up - 8)) << 8) | (w0 >> down));
  store_word(s->window + 16, ((w2 << (up - 8)) << 8) | (w1 >> down));
}

}  // namespace

// Fields live in locals for the whole call and go back to the record at the
// end: a store through a byte pointer (the output) could alias any field,
// and would otherwise force every field to be reloaded.
CodecResult encode_step(CodecState* s, std::uint8_t* out, const std::uint8_t* in, std::uint32_t len,
                        std::int32_t* counter) {
  std::int32_t run = s->filled <= 0 ? 8 : s->run;
  std::uint32_t code_bits = s->code_bits;
  unsigned code_len = s->code_len;
  std::uint32_t in_pos = s->in_pos;
  std::uint32_t out_pos = s->out_pos;
  unsigned out_bit = s->out_bit;
  std::int32_t produced = s->produced;

  CodecResult result;
  for (;;) {
    if (code_len == 0) {
      // Refill the lookahead slots the last code freed, the first byte owed
      // in the highest one. At the end of input the bytes owed never come:
      // their slots stay empty and `mark` counts them. The lookahead goes in
      // and out as one word, here and in the shift: a word load that
      // overlaps narrower stores still in flight has to wait for them.
      std::uint64_t front = load_word(s->window);
      if (run == 1 && in_pos < len) {
        // After a literal or a one-byte match, the commonest case: one byte
        // into the lowest slot.
        front = (front & ~std::uint64_t(0xFF)) | in[in_pos++];
        run = 0;
        const std::int32_t filled = s->filled;
        s->filled = filled + (filled < 24 ? 1 : 0);
      } else if (len == 0) {
        s->mark = std::uint8_t(s->mark + run);
        run = 0;
      } else if (run != 0) {
        std::int32_t filled = s->filled;
        while (run != 0 && in_pos < len) {
          --run;
          const int at = 8 * run;
          front = (front & ~(std::uint64_t(0xFF) << at)) | std::uint64_t(in[in_pos++]) << at;
          filled += filled < 24 ? 1 : 0;
        }
        s->filled = filled;
        if (run != 0) {
          store_word(s->window, front);
          result = CODEC_NEED_INPUT;
          break;
        }
      }
      if (s->mark >= 8) {
        store_word(s->window, front);
        result = CODEC_DONE;
        break;
      }
      // The shift stores the new lookahead with the rest of the window.
      const std::uint64_t middle = load_word(s->window + 8);
      const std::uint64_t back = load_word(s->window + 16);
      const Code code = choose_code(s, front, middle, back);
      shift_window(s, front, middle, back, code.run);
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
    std::uint8_t byte = out[0];
    if (out_bit == 0) {
      ++produced;
      byte = 0;
    }
    out[0] = std::uint8_t(byte | (code_bits << out_bit));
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

  if (counter != nullptr) {
    *counter += produced;
  }
  if (result == CODEC_NEED_INPUT) {
    in_pos = 0;
  } else if (result == CODEC_OUTPUT_FULL) {
    out_pos = 0;
    out_bit = 0;
  }
  s->run = run;
  s->code_bits = code_bits;
  s->code_len = std::uint8_t(code_len);
  s->in_pos = in_pos;
  s->out_pos = out_pos;
  s->out_bit = std::uint8_t(out_bit);
  s->produced = 0;
  return result;
}
