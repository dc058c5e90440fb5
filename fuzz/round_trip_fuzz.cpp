// SPDX-License-Identifier: MIT
// Both encoders on arbitrary data, then the decoder on what they wrote: a
// stream does not depend on how the data is split into buffers, stays
// within 9 bits per byte, holds only codes the decoder can follow inside
// its history, and decodes back to the data. The best encoder's stream is
// never longer than the default one.
#include "decoder.h"
#include "encoder.h"
#include "fuzz_harness.h"

namespace {

// One encoder's stream, checked as above.
Bytes encode_and_check(CodecStep step, const FuzzInput& input, bool best) {
  const Bytes& plain = input.payload;
  const StepRun encoded = run_step(step, plain, input.sizes);
  const Bytes& stream = encoded.output;
  // A non-empty stream ends with its last byte still held at CODEC_DONE.
  FUZZ_CHECK(encoded.held_at_done == (plain.empty() ? 0 : 1));
  FUZZ_CHECK(stream == run_step(step, plain, kWhole).output);
  FUZZ_CHECK(stream.size() <= (9 * plain.size() + 7) / 8);

  const PlainReading reading = read_plainly(stream);
  FUZZ_CHECK(reading.plain == plain);
  FUZZ_CHECK(!reading.reaches_before_start);
  FUZZ_CHECK(best || !reading.runs_into_itself);
  // Padding: fewer than 8 bits, all zero.
  const std::size_t padding = 8 * stream.size() - reading.code_bits;
  FUZZ_CHECK(padding < 8);
  FUZZ_CHECK(padding == 0 || (stream.back() >> (8 - padding)) == 0);

  FUZZ_CHECK(run_step(decode_step, stream, input.sizes).output == plain);
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = parse_input(data, size);
  const Bytes plain_stream = encode_and_check(encode_step, input, false);
  const Bytes best_stream = encode_and_check(encode_step_best, input, true);
  FUZZ_CHECK(best_stream.size() <= plain_stream.size());
  return 0;
}
