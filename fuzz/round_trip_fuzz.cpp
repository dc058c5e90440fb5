// The encoder on arbitrary data, then the decoder on what it wrote: the
// stream does not depend on how the data is split into buffers, stays
// within 9 bits per byte, holds only codes the decoder can follow inside
// its history, and decodes back to the data.
#include "decoder.h"
#include "encoder.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = parse_input(data, size);
  const Bytes& plain = input.payload;

  const StepRun encoded = run_step(encode_step, plain, input.sizes);
  const Bytes& stream = encoded.output;
  // A non-empty stream ends with its last byte still held at CODEC_DONE.
  FUZZ_CHECK(encoded.held_at_done == (plain.empty() ? 0 : 1));
  FUZZ_CHECK(stream == run_step(encode_step, plain, kWhole).output);
  FUZZ_CHECK(stream.size() <= (9 * plain.size() + 7) / 8);

  const PlainReading reading = read_plainly(stream);
  FUZZ_CHECK(reading.plain == plain);
  FUZZ_CHECK(reading.matches_within_output);
  // Padding: fewer than 8 bits, all zero.
  const std::size_t padding = 8 * stream.size() - reading.code_bits;
  FUZZ_CHECK(padding < 8);
  FUZZ_CHECK(padding == 0 || (stream.back() >> (8 - padding)) == 0);

  FUZZ_CHECK(run_step(decode_step, stream, input.sizes).output == plain);
  return 0;
}
