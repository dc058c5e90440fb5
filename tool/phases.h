/* SPDX-License-Identifier: MIT */
// The three phases that pack one file: compression, listing and
// decompression, in order.
#ifndef MIVO_PHASES_H
#define MIVO_PHASES_H

#include <cstdint>
#include <string>

#include "codec_state.h"

struct Prepared;

// From this size of input on, the decompression runs on a thread of its own
// beside the compression; below it, the thread costs more than it saves
// (the whole run takes a millisecond or two), and when several names are
// given, other threads may pack the input in memory ahead of its turn.
inline constexpr std::int64_t kWorthAThread = 256 << 10;

// The input and the three files made from it; each suffix is appended to
// the whole argument, so data.bin gives data.bin.enc.
struct Names {
  explicit Names(const std::string& input)
      : input(input), packed(input + ".enc"), listing(input + ".txt"), unpacked(input + ".dec") {}
  std::string input;
  std::string packed;
  std::string listing;
  std::string unpacked;
};

// Each phase prints its line, opens and closes its own files on every path,
// and returns false after a failure. Its output file stands under its final
// name only once it is complete: a phase that fails leaves none, not even
// an older one, and a phase that never runs leaves an older one alone.
bool listing_phase(const Names& names, std::uint64_t packed_total);
bool decompress_phase(const Names& names, CodecState& state);

// The three phases with `encoder` (encode_step or encode_step_best); false
// when one failed, and then the later ones did not run. On a large input the
// decompression decodes the stream beside the compression, as it is written;
// its line, its output and what a failure leaves are those of the phase run
// in its turn. When the input holds exactly the bytes of `prepared`, which
// was packed in memory with the same encoder, the phases write what it
// holds instead of running the codec over files; the lines, the files and
// what a failure leaves are the same.
bool pack(const Names& names, CodecStep encoder, const Prepared* prepared = nullptr);

#endif
