// SPDX-License-Identifier: MIT
// The decoder on arbitrary bytes, as a microcontroller meets damaged flash:
// whatever the stream and however it is split into buffers, every access
// stays in bounds, the output is the same, it is what the stream format
// says, and no stream yields more than 8 bytes per stream byte. The buffer
// calls give decode_step's bytes: mivo_decode into a buffer of every size
// the input picks, and mivo_decode_buffer for any split of input and output;
// and mivo_decode unpacks the stream in place, copied to the end of a block
// of exactly its output and the margin that NAME.h gives.
#include <algorithm>
#include <memory>

#include "decoder.h"
#include "fuzz_harness.h"
#include "inplace.h"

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

// mivo_decode in place: the stream at the end of a heap block of exactly
// `want.size()` bytes and the margin, the output at its start.
void check_in_place(const Bytes& stream, const Bytes& want) {
  const std::uint64_t margin = inplace_margin(stream.data(), stream.size(), want.size());
  const std::size_t size = want.size() + std::size_t(margin);
  FUZZ_CHECK(size >= stream.size());
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size + 1]);
  std::uint8_t* const in = buffer.get() + size - stream.size();
  std::copy(stream.begin(), stream.end(), in);
  const std::uint32_t n =
      mivo_decode(in, std::uint32_t(stream.size()), buffer.get(), std::uint32_t(want.size()));
  FUZZ_CHECK(n == want.size());
  FUZZ_CHECK(std::equal(want.begin(), want.end(), buffer.get()));
}

// mivo_decode_buffer through the protocol driver.
Bytes run_resumable(const Bytes& stream, const Sizes& split, const Sizes& caps) {
  return run_buffer(mivo_decode_buffer, stream, split, caps).output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput input = parse_input(data, size);
  const Bytes& stream = input.payload;

  const ProtocolRun split = run_step(decode_step, stream, split_of(input.sizes));
  FUZZ_CHECK(split.held_at_done == 0);
  FUZZ_CHECK(split.output.size() <= 8 * stream.size());
  FUZZ_CHECK(split.output == run_step(decode_step, stream, whole()).output);
  FUZZ_CHECK(split.output == run_step(decode_step, stream, bytewise()).output);

  FUZZ_CHECK(split.output == read_plainly(stream).plain);

  // The one-shot call with room for all of it, none of it, and a prefix
  // the input picks; the resumable one with the split's sizes as output
  // room too, and the other way round.
  const std::uint32_t n = std::uint32_t(split.output.size());
  check_one_shot(stream, split.output, n);
  check_one_shot(stream, split.output, 0);
  const std::uint32_t some = input.sizes.empty() ? n / 2 : input.sizes[0] - 1;
  check_one_shot(stream, split.output, std::min(some, n + 1));
  check_in_place(stream, split.output);
  const Sizes caps = input.sizes.empty() ? fixed_size(n + 1) : cycle(input.sizes);
  FUZZ_CHECK(run_resumable(stream, split_of(input.sizes), caps) == split.output);
  FUZZ_CHECK(run_resumable(stream, whole(), bytewise()) == split.output);
  const std::vector<std::uint32_t> reversed(input.sizes.rbegin(), input.sizes.rend());
  FUZZ_CHECK(run_resumable(stream, split_of(reversed),
                           input.sizes.empty() ? bytewise() : cycle(input.sizes)) == split.output);
  return 0;
}
