// The run of the tool: compression, listing and decompression, in order.
#ifndef MIVO_PHASES_H
#define MIVO_PHASES_H

#include <cstdint>
#include <string>

#include "codec_state.h"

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
// and returns false after a failure, having removed the incomplete file it
// was writing.
bool compress_phase(const Names& names, CodecState& state, std::uint64_t& packed_total);
bool listing_phase(const Names& names, std::uint64_t packed_total);
bool decompress_phase(const Names& names, CodecState& state);

// The whole tool: 0 when all three phases complete, 1 for the usage line
// and for every failure.
int run_tool(int argc, char** argv);

#endif
