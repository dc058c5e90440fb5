#include "encoder.h"

namespace {

// window[at..at+7] as a little-endian word: byte j of the word is
// window[at + j]. Written byte by byte so that it stays portable; compilers
// fold it into a single load where the target allows one.
inline std::uint64_t window_word(const CodecState* s, int at) {
  const std::uint8_t* p = s->window + at;
  return std::uint64_t(p[0]) | std::uint64_t(p[1]) << 8 | std::uint64_t(p[2]) << 16 |
         std::uint64_t(p[3]) << 24 | std::uint64_t(p[4]) << 32 | std::uint64_t(p[5]) << 40 |
         std::uint64_t(p[6]) << 48 | std::uint64_t(p[7]) << 56;
}

// Picks the code for the front of the lookahead: the longest length
// m <= min(lookahead, filled - 8) for which some distance d with
// m <= d <= filled - 8 matches, the largest such d on a tie, or a literal.
// Sets code_bits, code_len and run; changes nothing else.
//
// Lookahead byte P[i] is window[7 - i] and history byte H(d) is
// window[7 + d], so P[i] == H(d - i) compares window[7 - i] with
// window[7 - i + d]. In front ^ window_word(d) that is byte 7 - i: the match
// at d runs as many bytes as the word has zero bytes from the top down. One
// extra bit in the byte for index min(d, longest) cuts every match at that
// length, so a single unsigned comparison per distance ranks the
// candidates: fewer leading zero bytes means a shorter match.
void choose_code(CodecState* s) {
  const int lookahead = 8 - s->mark;
  const int oldest = s->filled - 8;
  const int longest = lookahead < oldest ? lookahead : oldest;
  int length = 0;
  int distance = 0;
  if (longest > 0) {
    const std::uint64_t front = window_word(s, 0);
    // A word below `bar` beats the best so far: its top length + 1 bytes
    // are zero. Scanning from the oldest distance and demanding strictly
    // more keeps the oldest of equally long matches.
    std::uint64_t bar = std::uint64_t(1) << 56;
    for (int d = oldest; d >= 1; --d) {
      const int cap = d < longest ? d : longest;
      // The bit 8 * (7 - cap) + 7, or none when cap is 8.
      const std::uint64_t cut = ((std::uint64_t(1) << 63) >> (8 * cap - 1)) >> 1;
      const std::uint64_t diff = (front ^ window_word(s, d)) | cut;
      if (diff < bar) {
        distance = d;
        do {
          ++length;
          bar >>= 8;
        } while (diff < bar);
      }
    }
  }
  if (length == 0) {
    s->code_bits = std::uint32_t(s->window[7]) << 1;
    s->code_len = CODEC_LITERAL_BITS;
    s->run = 1;
  } else {
    s->code_bits = std::uint32_t(1 + 2 * (distance - 1) + 32 * (length - 1));
    s->code_len = CODEC_MATCH_BITS;
    s->run = length;
  }
}

// Moves the `run` bytes just coded from the top of the lookahead to the
// front of the history; the oldest `run` history bytes drop out. The low
// `run` slots keep stale values until the bytes owed overwrite them.
void shift_window(CodecState* s) {
  for (int i = 23; i >= s->run; --i) {
    s->window[i] = s->window[i - s->run];
  }
}

// Fills the lookahead slots the last code freed. Returns false when the
// input buffer runs dry first. At the end of input the bytes owed never
// come: their slots stay empty and `mark` counts them.
bool take_input(CodecState* s, const std::uint8_t* in, std::uint32_t len) {
  if (len == 0) {
    s->mark = std::uint8_t(s->mark + s->run);
    s->run = 0;
    return true;
  }
  while (s->run != 0) {
    if (s->in_pos >= len) {
      return false;
    }
    --s->run;
    s->window[s->run] = in[s->in_pos++];
    if (s->filled < 24) {
      ++s->filled;
    }
  }
  return true;
}

// Places as many bits of the pending code as fit into the current output
// byte. A byte completed here stays in the buffer until the next bit needs
// room, so CODEC_OUTPUT_FULL only ever hands over complete bytes.
void place_bits(CodecState* s, std::uint8_t* out) {
  if (s->out_bit == 0) {
    ++s->produced;
    out[s->out_pos] = 0;
  }
  out[s->out_pos] = std::uint8_t(out[s->out_pos] | (s->code_bits << s->out_bit));
  const std::uint8_t room = std::uint8_t(8 - s->out_bit);
  if (s->code_len > room) {
    s->code_bits >>= room;
    s->code_len = std::uint8_t(s->code_len - room);
    ++s->out_pos;
    s->out_bit = 0;
  } else {
    s->out_bit = std::uint8_t(s->out_bit + s->code_len);
    s->code_len = 0;
    s->code_bits = 0;
    if (s->out_bit == 8) {
      ++s->out_pos;
      s->out_bit = 0;
    }
  }
}

}  // namespace

CodecResult encode_step(CodecState* s, std::uint8_t* out, const std::uint8_t* in, std::uint32_t len,
                        std::int32_t* counter) {
  CodecResult result;
  if (s->filled <= 0) {
    s->run = 8;
  }
  for (;;) {
    if (s->code_len == 0) {
      if (!take_input(s, in, len)) {
        result = CODEC_NEED_INPUT;
        break;
      }
      if (s->mark >= 8) {
        result = CODEC_DONE;
        break;
      }
      choose_code(s);
      shift_window(s);
    }
    if (s->out_pos >= 1) {
      result = CODEC_OUTPUT_FULL;
      break;
    }
    place_bits(s, out);
  }

  if (counter != nullptr) {
    *counter += s->produced;
  }
  s->produced = 0;
  if (result == CODEC_NEED_INPUT) {
    s->in_pos = 0;
  } else if (result == CODEC_OUTPUT_FULL) {
    s->out_pos = 0;
    s->out_bit = 0;
  }
  return result;
}
