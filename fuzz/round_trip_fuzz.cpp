// SPDX-License-Identifier: MIT
// Both encoders on arbitrary data, then the decoder on what they wrote: a
// stream does not depend on how the data is split into buffers, stays
// within 9 bits per byte, holds only codes the decoder can follow inside
// its history, and decodes back to the data. The best encoder's stream is
// never longer than the default one. The buffer calls write each encoder's
// stream too: the one-shot call into a buffer of every size around the
// stream's, the resumable one for the same split into pieces with output
// capacities taken from the same sizes. The pieced calls cut the data into
// pieces of a size the input chooses: the stream decodes whole, and each
// piece, in a buffer of exactly its size, decodes alone with no match
// before its start, every piece but the last in whole bytes.
#include <algorithm>
#include <memory>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "fuzz_harness.h"

namespace {

using OneShot = std::uint32_t (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t);

// The one-shot call returns the stream's length for any capacity and
// stores exactly its prefix: a buffer of exactly the capacity, which the
// address sanitizer guards, and nothing else.
void check_one_shot(OneShot fn, const Bytes& plain, const Bytes& stream) {
  const std::uint32_t n = std::uint32_t(plain.size());
  const std::uint32_t size = std::uint32_t(stream.size());
  FUZZ_CHECK(fn(plain.data(), n, nullptr, 0) == size);
  for (std::uint32_t cap = size < 2 ? 1 : size - 2; cap <= size + 1; ++cap) {
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap]);
    FUZZ_CHECK(fn(plain.data(), n, out.get(), cap) == size);
    for (std::uint32_t i = 0; i < cap && i < size; ++i) {
      FUZZ_CHECK(out[i] == stream[i]);
    }
  }
}

// The resumable call over the pieces `sizes` gives (one piece when empty),
// its output capacity for each call the next of the same sizes in reverse.
Bytes run_resumable(mivo_buffer_call fn, const Bytes& input,
                    const std::vector<std::uint32_t>& sizes) {
  const std::vector<std::uint32_t> reversed(sizes.rbegin(), sizes.rend());
  return run_buffer(fn, input, split_of(sizes), sizes.empty() ? fixed_size(4096) : cycle(reversed))
      .output;
}

// One encoder's stream, checked as above.
Bytes encode_and_check(CodecStep step, const FuzzInput& input, bool best) {
  const Bytes& plain = input.payload;
  const ProtocolRun encoded = run_step(step, plain, split_of(input.sizes));
  const Bytes& stream = encoded.output;
  // A non-empty stream ends with its last byte still held at CODEC_DONE.
  FUZZ_CHECK(encoded.held_at_done == (plain.empty() ? 0 : 1));
  FUZZ_CHECK(stream == run_step(step, plain, whole()).output);
  FUZZ_CHECK(stream.size() <= (9 * plain.size() + 7) / 8);

  const PlainReading reading = read_plainly(stream);
  FUZZ_CHECK(reading.plain == plain);
  FUZZ_CHECK(!reading.reaches_before_start);
  FUZZ_CHECK(best || !reading.runs_into_itself);
  // Padding: fewer than 8 bits, all zero.
  const std::size_t padding = 8 * stream.size() - reading.code_bits;
  FUZZ_CHECK(padding < 8);
  FUZZ_CHECK(padding == 0 || (stream.back() >> (8 - padding)) == 0);

  FUZZ_CHECK(run_step(decode_step, stream, split_of(input.sizes)).output == plain);
  return stream;
}

using PiecesCall = std::uint32_t (*)(const std::uint8_t*, std::uint32_t, std::uint32_t,
                                     std::uint8_t*, std::uint32_t, std::uint32_t*);

// The pieced stream of one call, checked as above; `whole` is the one-shot
// call the last piece is the stream of.
Bytes pieces_and_check(PiecesCall fn, OneShot whole, const Bytes& plain, std::uint32_t piece) {
  const std::uint32_t n = std::uint32_t(plain.size());
  const std::uint32_t pieces = MIVO_PIECES(n, piece);
  std::vector<std::uint32_t> offsets(pieces + 1);
  Bytes stream(fn(plain.data(), n, piece, nullptr, 0, nullptr));
  FUZZ_CHECK(fn(plain.data(), n, piece, stream.data(), std::uint32_t(stream.size()),
                offsets.data()) == stream.size());
  FUZZ_CHECK(offsets[0] == 0 && offsets[pieces] == stream.size());
  if (n != 0) {
    Bytes made(plain.size());
    FUZZ_CHECK(mivo_decode(stream.data(), std::uint32_t(stream.size()), made.data(), n) == n);
    FUZZ_CHECK(made == plain);
  }
  for (std::uint32_t k = 0; k < pieces; ++k) {
    FUZZ_CHECK(offsets[k] <= offsets[k + 1]);
    const std::uint32_t from = k * piece;
    const std::uint32_t len = n - from < piece ? n - from : piece;
    const Bytes expected(plain.begin() + from, plain.begin() + from + len);
    const Bytes alone(stream.begin() + offsets[k], stream.begin() + offsets[k + 1]);
    const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[alone.size() + 1]);
    std::copy(alone.begin(), alone.end(), in.get());
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[len]);
    FUZZ_CHECK(mivo_decode(in.get(), std::uint32_t(alone.size()), out.get(), len) == len);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), out.get()));
    const PlainReading reading = read_plainly(alone);
    FUZZ_CHECK(reading.plain == expected);
    FUZZ_CHECK(!reading.reaches_before_start);
    if (k + 1 < pieces) {
      FUZZ_CHECK(reading.code_bits == 8 * alone.size());
    } else {
      Bytes last(whole(expected.data(), len, nullptr, 0));
      whole(expected.data(), len, last.data(), std::uint32_t(last.size()));
      FUZZ_CHECK(last == alone);
    }
  }
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = parse_input(data, size);
  const Bytes plain_stream = encode_and_check(encode_step, input, false);
  const Bytes best_stream = encode_and_check(mivo_encode_step_best, input, true);
  check_one_shot(mivo_encode, input.payload, plain_stream);
  check_one_shot(mivo_encode_best, input.payload, best_stream);
  FUZZ_CHECK(run_resumable(mivo_encode_buffer, input.payload, input.sizes) == plain_stream);
  FUZZ_CHECK(run_resumable(mivo_encode_buffer_best, input.payload, input.sizes) == best_stream);
  FUZZ_CHECK(best_stream.size() <= plain_stream.size());
  // Pieces of 8 to 512 bytes.
  const std::uint32_t piece =
      8 *
      (1 + (input.sizes.empty() ? std::uint32_t(input.payload.size() % 16) : input.sizes[0] % 64));
  const Bytes plain_pieces =
      pieces_and_check(mivo_encode_pieces, mivo_encode, input.payload, piece);
  const Bytes best_pieces =
      pieces_and_check(mivo_encode_pieces_best, mivo_encode_best, input.payload, piece);
  FUZZ_CHECK(best_pieces.size() <= plain_pieces.size());
  if (input.payload.size() <= piece) {
    FUZZ_CHECK(plain_pieces == plain_stream && best_pieces == best_stream);
  }
  return 0;
}
