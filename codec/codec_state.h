/* SPDX-License-Identifier: MIT */
/* State record, step results and stream constants shared by both codec
 * directions. One header for C (C99 and later) and C++ (C++11 and later):
 * fixed-width integers from <stdint.h> and nothing else, so that it builds
 * where no C++ standard library exists (avr-g++, bare RISC-V toolchains). */
#ifndef MIVO_CODEC_STATE_H
#define MIVO_CODEC_STATE_H

#include <stdint.h>

/* Compressed stream, packed least significant bit first with no header and
 * no end marker:
 *   literal  9 bits: bit 0 = 0, bits 1-8 = the byte          (byte * 2)
 *   match    8 bits: bit 0 = 1, bits 1-4 = distance - 1,
 *                    bits 5-7 = length - 1   (1 + 2(d - 1) + 32(l - 1))
 * Padding bits after the last code are 0 and never form a code, because a
 * literal needs 9 bits and at most 7 follow. */
#define CODEC_LITERAL_BITS 9
#define CODEC_MATCH_BITS 8
#define CODEC_MAX_DISTANCE 16
#define CODEC_MAX_LENGTH 8

#ifdef __cplusplus
extern "C" {
#endif

/* What a step returns. */
typedef enum CodecResult {
  /* The caller signalled the end of input and nothing more will come. A
   * non-empty encoder stream still holds its final byte in the output
   * buffer. */
  CODEC_DONE = 0,
  /* Every input byte has been taken (in_pos is back at 0): call again with
   * the next buffer, or with length 0 once the input is exhausted. */
  CODEC_NEED_INPUT = 1,
  /* The one-byte output buffer holds a complete byte: take it and call
   * again with the same input buffer and length. */
  CODEC_OUTPUT_FULL = 2
} CodecResult;

/* The whole state of one stream, in either direction. Plain data owned by
 * the caller: zero it before the first call of every stream. Below,
 * "Encoder" is the encoder steps (encode_step, mivo_encode_step_best);
 * "Buffer encoder" is the encoder's resumable buffer calls
 * (mivo_encode_buffer, mivo_encode_buffer_best), which give some fields
 * meanings of their own, so a stream is driven by one kind of encoder
 * call or the other, never both; "Decoder" is decode_step and
 * mivo_decode_buffer alike, which keep the record the same way and may
 * take turns on one stream. The one-shot calls (mivo_encode,
 * mivo_encode_best, mivo_decode) keep no record. The window comes first,
 * where a byte index reaches it without an offset, then the byte fields,
 * which a Cortex-M0 can only reach within 32 bytes of the start, then the
 * 32-bit fields: 52 bytes on 32- and 64-bit targets; AVR aligns nothing,
 * so there it is 51.
 *
 * A record that was never zeroed (or was hit by a stray store) cannot make
 * a call touch memory outside the record and the caller's buffers, nor run
 * without bound: every field that indexes or shifts is masked or clamped
 * on entry. What such a record decodes to is unspecified. */
typedef struct CodecState {
  /* Encoder: [0..7] the lookahead in reverse stream order, window[7] the
   *   next byte to encode; [8..23] the history, window[8] the byte encoded
   *   last, window[23] the byte sixteen back.
   * Decoder: [0..15] the history as a ring, the byte output last at
   *   window[(out_bit - 1) & 15]; [16..23] unused.
   * Buffer encoder, in stream order:
   *   [0..15] the 16 bytes before the position to encode, window[15] the
   *   one just before it; [16..16 + mark) its lookahead, window[16] the
   *   next byte to encode. Kept only while the position's history or
   *   lookahead lies outside the current piece of input; once both lie
   *   in it the encoder reads them there, and copies them back here when
   *   it has to leave the piece.
   * Either way distance d names the byte d positions back: the encoder's
   * window[7 + d] (the buffer encoder's window[16 - d]), the decoder's
   * window[(out_bit - d) & 15]. */
  uint8_t window[24];
  /* Encoder: lookahead slots left empty after the input ended; the valid
   *   lookahead is window[mark..7]. 0 until the end of input.
   * Buffer encoder: bytes of lookahead, 8 until the input ends (or a
   *   piece runs out), then fewer.
   * Decoder: ring index of the next source byte of the match being
   *   copied, moving on with every byte. */
  uint8_t mark;
  /* Encoder: number of bits of the chosen code not yet placed.
   * Buffer encoder: number of bits in code_bits not yet written (at most
   *   16: whole bytes wait there only for room in the output).
   * Decoder: number of valid bits in code_bits. */
  uint8_t code_len;
  /* Encoder: bits already placed in the byte being filled (0 to 7).
   * Buffer encoder: unused.
   * Decoder: the ring index where the next output byte goes, taken modulo
   *   16 (it is stored as 16 after slot 15). */
  uint8_t out_bit;
  /* Encoder and buffer encoder: bytes taken into the window (or read
   *   in place), counted up to 24 and held there; filled - 8 is the
   *   oldest distance the default search may examine.
   * Decoder: unused. */
  int32_t filled;
  /* Encoder: the output bits not yet handed over, lowest first: the
   *   complete byte held for the caller when out_pos is 1, then the
   *   out_bit bits of the byte being filled, then the code_len bits of the
   *   code not yet placed. The unfinished byte lives here, not in the
   *   caller's buffer, so a call depends only on the record and the input.
   * Buffer encoder: the code_len bits not yet written, lowest first.
   * Decoder: bits received and not yet decoded, the next one at bit 0; a
   *   match's code leaves as soon as `mark` and `run` hold it. */
  uint32_t code_bits;
  /* Encoder: bytes still owed to the lookahead; 8 at the start of a stream,
   *   then the number of bytes the last code consumed, counted down as they
   *   arrive.
   * Buffer encoder: unused.
   * Decoder: bytes of the current match still to copy; 0 when no match is
   *   in progress. */
  int32_t run;
  /* No call reads it: the encoder steps count each byte into the
   * caller's counter as it begins, and the decoder as it leaves.
   * Encoder: set to 0 at every return.
   * Buffer encoder and decoder: left as it is. */
  int32_t produced;
  /* Encoder and decoder: index of the next byte to take from the caller's
   *   input buffer; 0 after CODEC_NEED_INPUT.
   * Buffer encoder: bytes taken from the current piece; the position to
   *   encode is in_pos - mark in it (before it while that is negative). */
  uint32_t in_pos;
  /* Encoder: 1 while a complete byte is held in code_bits for the next
   *   CODEC_OUTPUT_FULL or CODEC_DONE, else 0.
   * Buffer encoder: unused.
   * Decoder: neither read nor written; each byte goes straight to out[0]. */
  uint32_t out_pos;
} CodecState;

/* Both steps share this signature and protocol: `out` has room for exactly
 * one byte; `in` holds `len` bytes, and len 0 means the input has ended; at
 * every return the step adds the bytes it produced to *counter (when
 * non-null). The addition is done in unsigned 32-bit arithmetic and
 * converted back, so a counter at INT32_MAX wraps to INT32_MIN rather than
 * overflowing; a caller that resets it to 0 before each call, as the
 * protocol does, never sees that. The output never depends on how the
 * input is split. */
typedef CodecResult (*CodecStep)(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                                 int32_t* counter);

/* The buffer calls (mivo_encode_buffer, mivo_encode_buffer_best,
 * mivo_decode_buffer) share this signature; encoder.h and decoder.h give
 * their protocol. */
typedef CodecResult (*mivo_buffer_call)(CodecState* state, uint8_t* out, uint32_t out_cap,
                                        const uint8_t* in, uint32_t len, uint32_t* written);

#ifdef __cplusplus
}
#endif

#endif
