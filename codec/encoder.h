/* SPDX-License-Identifier: MIT */
/* Encodes a byte stream for decode_step. C and C++. */
#ifndef MIVO_ENCODER_H
#define MIVO_ENCODER_H

#include "codec_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Each code covers the front of an 8-byte lookahead with the longest match
 * of up to 8 bytes that does not run into the bytes it covers (the oldest
 * such distance when several match), or else with a literal. It looks
 * back filled - 8 bytes (codec_state.h): every byte already encoded, up to
 * 16, while the lookahead is full; at the end of an input shorter than 24
 * bytes, only the input's length less 8. A non-empty stream ends with
 * exactly one byte held in the output buffer at CODEC_DONE. */
CodecResult encode_step(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter);

/* The same protocol and record, for the smallest stream the format allows:
 * a match may run into the bytes it repeats (distance 1 repeats one byte up
 * to eight times), and every byte already encoded counts as history, the
 * last ones of a short input included. The longest match still wins, then
 * the oldest; since every match costs 8 bits whatever its length, taking
 * the longest at each position gives the fewest bits. The decoder reads
 * these streams as any other. */
CodecResult mivo_encode_step_best(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                                  int32_t* counter);

/* The largest stream of n input bytes, all of them literals: ceil(9n/8).
 * Exact in 32-bit arithmetic for n up to MIVO_ENCODE_MAX_INPUT. */
#define MIVO_ENCODE_BOUND(n) \
  ((uint32_t)(n) + (uint32_t)(n) / 8u + ((uint32_t)(n) % 8u != 0u ? 1u : 0u))
/* The largest input whose stream length surely fits a uint32_t. */
#define MIVO_ENCODE_MAX_INPUT UINT32_C(3817748706)

/* One shot: the whole input in memory. Returns the full length of the
 * stream encode_step writes for in[0..in_len) and writes at most out_cap
 * bytes of it to out: a return above out_cap says the buffer was short,
 * and out[0..out_cap) then holds the stream's first out_cap bytes, with
 * nothing written beyond. out may be null when out_cap is 0, so
 * mivo_encode(in, n, NULL, 0) gives the size to allocate;
 * MIVO_ENCODE_BOUND(n) is enough for any input. in may be null when
 * in_len is 0. An in_len above MIVO_ENCODE_MAX_INPUT returns 0 and writes
 * nothing. Nothing is kept between calls. */
uint32_t mivo_encode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap);

/* The same for the stream mivo_encode_step_best writes. */
uint32_t mivo_encode_best(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap);

/* In pieces that each decode alone: the stream of in[0..in_len) cut into
 * pieces of `piece` bytes (a multiple of 8), the last one shorter when
 * in_len is no multiple of it, ceil(in_len / piece) of them. No match of a
 * piece reaches before the piece's first byte, and every piece but the
 * last ends exactly on a byte boundary. So the result is one stream, which
 * the decoder decodes whole, and its bytes offsets[k] to offsets[k + 1]
 * are a stream of their own that decodes to piece k alone:
 * mivo_decode(stream + offsets[k], offsets[k + 1] - offsets[k], out,
 * piece_len). Each piece's codes are mivo_encode's for its bytes alone,
 * except that a piece but the last gives the last few bytes that its
 * matches cover (7 at most) to literals when those bytes are no multiple
 * of 8; the last piece is mivo_encode's stream of its bytes, so a piece of
 * in_len bytes or more gives mivo_encode's stream.
 * Returns the full length, written and sized as by mivo_encode (at most
 * MIVO_ENCODE_BOUND(in_len)). Unless offsets is null, it receives the
 * pieces' offsets, MIVO_PIECES(in_len, piece) + 1 of them, the last being
 * the stream's length; an empty input has offsets[0] = 0 only. A piece of
 * 0 or no multiple of 8, or an in_len above MIVO_ENCODE_MAX_INPUT, returns
 * 0 and writes nothing. Nothing is kept between calls. */
uint32_t mivo_encode_pieces(const uint8_t* in, uint32_t in_len, uint32_t piece, uint8_t* out,
                            uint32_t out_cap, uint32_t* offsets);

/* The pieces of in[0..in_len) as mivo_encode_pieces cuts them. */
#define MIVO_PIECES(n, piece) \
  ((uint32_t)(n) / (uint32_t)(piece) + ((uint32_t)(n) % (uint32_t)(piece) != 0u ? 1u : 0u))

/* The same pieces, in the smallest stream with those two properties (the
 * matches as mivo_encode_best's may make them): a piece but the last gets
 * the fewest bits of any parse whose literals are a multiple of 8, the
 * last piece mivo_encode_best's stream of its bytes. Time O(n log n) in a
 * piece's bytes, and about 10 KiB of stack. */
uint32_t mivo_encode_pieces_best(const uint8_t* in, uint32_t in_len, uint32_t piece, uint8_t* out,
                                 uint32_t out_cap, uint32_t* offsets);

/* Resumable, for input and output in pieces of any size: the stream
 * encode_step writes, whatever the pieces. Zero *state before the first
 * call of a stream. Each call reads in[0..len) (len 0 says the input has
 * ended), writes from out[0], which has room for out_cap >= 1 bytes, and
 * sets *written to the bytes it stored there.
 *   CODEC_OUTPUT_FULL: out is full. Take out[0..*written) and call again
 *     with the same in and len: the record knows how far it has read.
 *   CODEC_NEED_INPUT: every byte of in has been taken. Take
 *     out[0..*written) and call with the next piece, or with len 0 once
 *     the input is exhausted.
 *   CODEC_DONE: take out[0..*written): the stream is complete, its final
 *     byte included. Zero the record before it serves another stream.
 * Between calls the caller keeps the record, and after CODEC_OUTPUT_FULL
 * the input piece (the encoder reads on where it stopped). After
 * CODEC_NEED_INPUT the piece may go: what the encoder still needs of it
 * is copied into the record. Nothing else is kept: the output bits not
 * yet written wait in the record, so each call may hand over another
 * output buffer of any size, and nothing is held back at CODEC_DONE. The
 * stream never depends on the sizes of the pieces or of the buffers. The
 * record means here what the buffer calls make of it (see codec_state.h):
 * drive one stream by these calls or by the steps, not both. */
CodecResult mivo_encode_buffer(CodecState* state, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                               uint32_t len, uint32_t* written);

/* The same protocol for the stream mivo_encode_step_best writes. */
CodecResult mivo_encode_buffer_best(CodecState* state, uint8_t* out, uint32_t out_cap,
                                    const uint8_t* in, uint32_t len, uint32_t* written);

#ifdef __cplusplus
}
#endif

#endif
