/* SPDX-License-Identifier: MIT */
/* Decodes a compressed stream with a 16-byte history. C and C++. */
#ifndef MIVO_DECODER_H
#define MIVO_DECODER_H

#include "codec_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every bit string decodes to something: a match reaching before the start
 * yields zeros, one longer than its distance repeats what it has just
 * produced, and trailing bits too few for a code are dropped at the end of
 * input. Every produced byte is handed over with CODEC_OUTPUT_FULL; none is
 * held at CODEC_DONE. */
CodecResult decode_step(CodecState* state, uint8_t* out, const uint8_t* in, uint32_t len,
                        int32_t* counter);

/* A stream decodes to at most 8 bytes per stream byte (a match code of
 * length 8 in every byte), so a stream of at most MIVO_DECODE_MAX_INPUT
 * bytes decodes to at most 0xFFFFFFF8 bytes, which a uint32_t holds. */
#define MIVO_DECODE_MAX_INPUT 0x1FFFFFFFu
/* What mivo_decode returns for a longer stream, having written nothing. No
 * shorter stream decodes to this many bytes, so it is never a length. */
#define MIVO_DECODE_TOO_LONG 0xFFFFFFFFu

/* Decodes the whole stream in[0..in_len) in one call, into out, the same
 * bytes decode_step gives for it. Returns the decoded length and stores
 * the first min(length, out_cap) of its bytes in out[0..], nothing else:
 * a return above out_cap says the buffer was short and holds the first
 * out_cap bytes. So mivo_decode(in, in_len, NULL, 0) gives the size to
 * provide. `out` may be null only when out_cap is 0. For in_len above
 * MIVO_DECODE_MAX_INPUT it stores nothing and returns MIVO_DECODE_TOO_LONG.
 * The caller keeps nothing between calls: the buffer `out` is its own
 * history, and no state record is needed. in[0..in_len) and out[0..out_cap)
 * must not overlap, but for the one case below: the bytes written are
 * undefined otherwise.
 * In place: one buffer of size + margin bytes serves both ends, where size
 * is what the stream decodes to and margin the asset's
 * <array>_INPLACE_MARGIN (NAME.h): with the stream copied to the buffer's
 * last in_len bytes,
 *   mivo_decode(buffer + size + margin - in_len, in_len, buffer, size)
 * stores the same size bytes at its start, the stored output never
 * reaching input still to be read, on every core and path the codec is
 * built for. out_cap must be exactly size, since the paths that store
 * ahead of a match stay that far from the end of out_cap. */
uint32_t mivo_decode(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap);

/* mivo_decode for a stream in program memory, avr-libc's PROGMEM, the
 * same bytes and return, the output in RAM: on AVR the stream is read as
 * pgm_read_byte reads it, and must lie in the first 64 KiB of flash (all
 * of it on an ATmega328P); on other cores, where flash is read as memory,
 * it is mivo_decode. A piece of a stream written in pieces is a stream of
 * its own: piece k of an asset decodes with
 *   mivo_decode_P(array + array_OFFSETS[k],
 *                 array_OFFSETS[k + 1] - array_OFFSETS[k], out, size)
 * into a buffer of the piece's size. */
uint32_t mivo_decode_P(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_cap);

/* Resumable, for a stream that arrives and leaves in pieces of any size:
 * the protocol of decode_step, with room for out_cap bytes in place of
 * one. Each call writes from out[0] and sets *written (never null) to the
 * number of bytes it stored there:
 *   CODEC_OUTPUT_FULL: out is full (*written is out_cap); take it and call
 *     again with the same input buffer and length.
 *   CODEC_NEED_INPUT: all of `in` has been taken; take out[0..*written) and
 *     pass the next piece, or len 0 once the stream has ended.
 *   CODEC_DONE: take out[0..*written); the stream is complete.
 * A full buffer is answered with CODEC_OUTPUT_FULL even when no byte
 * follows; the next call then says so. Nothing is stored beyond
 * out[*written - 1].
 * Between calls the caller keeps the record (zeroed before the first call
 * of a stream; it holds the history, so `out` need not survive a call),
 * and on CODEC_OUTPUT_FULL the input buffer as it was passed. The bytes
 * are decode_step's for any split of the input and any out_cap, and the
 * record is decode_step's too, so the two calls may take turns on one
 * stream. out_cap must be at least 1: with 0 every call stores nothing
 * and returns CODEC_OUTPUT_FULL. `in` and `out` must not overlap. */
CodecResult mivo_decode_buffer(CodecState* state, uint8_t* out, uint32_t out_cap, const uint8_t* in,
                               uint32_t len, uint32_t* written);

#ifdef __cplusplus
}
#endif

#endif
