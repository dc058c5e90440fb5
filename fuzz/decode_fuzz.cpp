// SPDX-License-Identifier: MIT
// The decoder on arbitrary bytes, as a microcontroller meets damaged flash:
// whatever the stream and however it is split into buffers, every access
// stays in bounds, the output is the same, it is what the stream format
// says, and no stream yields more than 8 bytes per stream byte. The buffer
// calls give decode_step's bytes: mivo_decode into a buffer of every size
// the input picks, and mivo_decode_buffer for any split of input and output.
#include <algorithm>
#include <memory>

#include "decoder.h"
#include "fuzz_harness.h"

namespace {

// mivo_decode into a heap block of exactly `cap` bytes; checks that it
// tells the whole length of `want` and stores exactly its prefix.
void check_one_shot(const Bytes& stream, const Bytes& want, std::uint32_t cap) {
  const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[stream.size()]);
  std::copy(stream.begin(), stream.end(), in.get());
  const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap]);
  std::fill(out.get(), out.get() + cap, std::uint8_t(0xA5));
  const std::uint32_t n = mivo_decode(in.get(), std::uint32_t(stream.size()), out.get(), cap);
  FUZZ_CHECK(n == want.size());
  const std::uint32_t stored = std::min(n, cap);
  FUZZ_CHECK(std::equal(out.get(), out.get() + stored, want.begin()));
  FUZZ_CHECK(
      std::all_of(out.get() + stored, out.get() + cap, [](std::uint8_t b) { return b == 0xA5; }));
}

// mivo_decode_buffer over `stream` cut into pieces of `sizes` in turn, each call
// with an output block of exactly the next of `caps`, every one a heap
// block of its exact size.
Bytes run_buffer(const Bytes& stream, const std::vector<std::uint32_t>& sizes,
                 const std::vector<std::uint32_t>& caps) {
  Bytes output;
  CodecState state{};
  std::size_t pos = 0;
  std::size_t turn = 0;
  std::size_t cap_turn = 0;
  const auto next_len = [&] {
    const std::size_t left = stream.size() - pos;
    const std::size_t want = sizes.empty() ? left : sizes[turn++ % sizes.size()];
    return std::uint32_t(std::min(want, left));
  };
  std::uint32_t len = next_len();
  const std::int64_t limit = 16 * std::int64_t(stream.size()) + 64;
  for (std::int64_t calls = 0;; ++calls) {
    FUZZ_CHECK(calls <= limit);
    const std::unique_ptr<std::uint8_t[]> in(len == 0 ? nullptr : new std::uint8_t[len]);
    std::copy(stream.begin() + std::ptrdiff_t(pos), stream.begin() + std::ptrdiff_t(pos + len),
              in.get());
    const std::uint32_t cap = caps[cap_turn++ % caps.size()];
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap]);
    std::uint32_t written = 0;
    const CodecResult r = mivo_decode_buffer(&state, out.get(), cap, in.get(), len, &written);
    FUZZ_CHECK(written <= cap);
    output.insert(output.end(), out.get(), out.get() + written);
    if (r == CODEC_OUTPUT_FULL) {
      FUZZ_CHECK(written == cap);
    } else if (r == CODEC_NEED_INPUT) {
      FUZZ_CHECK(len != 0);
      pos += len;
      len = next_len();
    } else {
      FUZZ_CHECK(r == CODEC_DONE);
      FUZZ_CHECK(len == 0);
      return output;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = parse_input(data, size);
  const Bytes& stream = input.payload;

  const StepRun split = run_step(decode_step, stream, input.sizes);
  FUZZ_CHECK(split.held_at_done == 0);
  FUZZ_CHECK(split.output.size() <= 8 * stream.size());
  FUZZ_CHECK(split.output == run_step(decode_step, stream, kWhole).output);
  FUZZ_CHECK(split.output == run_step(decode_step, stream, kBytewise).output);

  FUZZ_CHECK(split.output == read_plainly(stream).plain);

  // The one-shot call with room for all of it, none of it, and a prefix
  // the input picks; the resumable one with the split's sizes as output
  // room too, and the other way round.
  const std::uint32_t n = std::uint32_t(split.output.size());
  check_one_shot(stream, split.output, n);
  check_one_shot(stream, split.output, 0);
  const std::uint32_t some = input.sizes.empty() ? n / 2 : input.sizes[0] - 1;
  check_one_shot(stream, split.output, std::min(some, n + 1));
  const std::vector<std::uint32_t> one_block{n + 1};
  FUZZ_CHECK(run_buffer(stream, input.sizes, input.sizes.empty() ? one_block : input.sizes) ==
             split.output);
  FUZZ_CHECK(run_buffer(stream, kWhole, kBytewise) == split.output);
  std::vector<std::uint32_t> reversed(input.sizes.rbegin(), input.sizes.rend());
  FUZZ_CHECK(run_buffer(stream, reversed, input.sizes.empty() ? kBytewise : input.sizes) ==
             split.output);
  return 0;
}
