// SPDX-License-Identifier: MIT
// The decoder on arbitrary bytes, as a microcontroller meets damaged flash:
// whatever the stream and however it is split into buffers, every access
// stays in bounds, the output is the same, it is what the stream format
// says, and no stream yields more than 8 bytes per stream byte.
#include "decoder.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = parse_input(data, size);
  const Bytes& stream = input.payload;

  const StepRun split = run_step(decode_step, stream, input.sizes);
  FUZZ_CHECK(split.held_at_done == 0);
  FUZZ_CHECK(split.output.size() <= 8 * stream.size());
  FUZZ_CHECK(split.output == run_step(decode_step, stream, kWhole).output);
  FUZZ_CHECK(split.output == run_step(decode_step, stream, kBytewise).output);

  FUZZ_CHECK(split.output == read_plainly(stream).plain);
  return 0;
}
