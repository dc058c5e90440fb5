// State record, step results and stream constants shared by both codec
// directions. Freestanding: fixed-width integers only.
#ifndef MIVO_CODEC_STATE_H
#define MIVO_CODEC_STATE_H

#include <cstdint>

// Compressed stream, packed least significant bit first with no header and
// no end marker:
//   literal  9 bits: bit 0 = 0, bits 1-8 = the byte          (byte * 2)
//   match    8 bits: bit 0 = 1, bits 1-4 = distance - 1,
//                    bits 5-7 = length - 1   (1 + 2(d - 1) + 32(l - 1))
// Padding bits after the last code are 0 and never form a code, because a
// literal needs 9 bits and at most 7 follow.
constexpr std::uint8_t CODEC_LITERAL_BITS = 9;
constexpr std::uint8_t CODEC_MATCH_BITS = 8;
constexpr int CODEC_MAX_DISTANCE = 16;
constexpr int CODEC_MAX_LENGTH = 8;

// What a step returns.
enum CodecResult : int {
  // The caller signalled the end of input and nothing more will come. A
  // non-empty encoder stream still holds its final byte in the output buffer.
  CODEC_DONE = 0,
  // Every input byte has been taken (in_pos is back at 0): call again with
  // the next buffer, or with length 0 once the input is exhausted.
  CODEC_NEED_INPUT = 1,
  // The one-byte output buffer holds a complete byte: take it and call again
  // with the same input buffer and length.
  CODEC_OUTPUT_FULL = 2,
};

// The whole state of one stream, in either direction. Plain data owned by
// the caller: zero it before the first step of every stream. The 32-bit
// fields come first so that the record packs into 52 bytes.
struct CodecState {
  // Encoder: bytes taken into the window, counted up to 24 and held there;
  //   filled - 8 is the oldest distance the search may examine.
  // Decoder: unused.
  std::int32_t filled;
  // Both: pending bits, the next one at bit 0. Encoder: bits of the chosen
  //   code not yet placed in the output. Decoder: bits received and not yet
  //   decoded.
  std::uint32_t code_bits;
  // Encoder: bytes still owed to the lookahead; 8 at the start of a stream,
  //   then the number of bytes the last code consumed, counted down as they
  //   arrive.
  // Decoder: bytes of the current match still to copy; 0 when no match is
  //   in progress.
  std::int32_t run;
  // Encoder: output bytes begun during the current step.
  // Decoder: output bytes produced during the current step.
  // Added to the caller's counter and cleared at every return.
  std::int32_t produced;
  // Both: index of the next byte to take from the caller's input buffer.
  std::uint32_t in_pos;
  // Encoder: index of the output byte being filled: 0, or 1 once the
  //   one-byte buffer holds a complete byte.
  // Decoder: index of the next output byte: 0, or 1 once the buffer holds
  //   a byte.
  std::uint32_t out_pos;
  // Encoder: [0..7] the lookahead in reverse stream order, window[7] the
  //   next byte to encode; [8..23] the history, window[8] the byte encoded
  //   last, window[23] the byte sixteen back.
  // Decoder: [0..15] the history, window[0] the byte output last, window[15]
  //   the byte sixteen back; [16..23] unused.
  // Either way distance d names the byte d positions back: the encoder's
  // window[7 + d], the decoder's window[d - 1].
  std::uint8_t window[24];
  // Encoder: lookahead slots left empty after the input ended; the valid
  //   lookahead is window[mark..7]. 0 until the end of input.
  // Decoder: window index of the source of the match being copied
  //   (distance - 1).
  std::uint8_t mark;
  // Both: number of valid bits in code_bits.
  std::uint8_t code_len;
  // Encoder: bits already placed in out[out_pos] (0 to 7).
  // Decoder: unused.
  std::uint8_t out_bit;
};

// Both steps share this signature and protocol: `out` has room for exactly
// one byte; `in` holds `len` bytes, and len 0 means the input has ended; at
// every return the step adds `produced` to *counter (when non-null) and
// clears it. The output never depends on how the input is split.
using CodecStep = CodecResult (*)(CodecState* state, std::uint8_t* out, const std::uint8_t* in,
                                  std::uint32_t len, std::int32_t* counter);

#endif
