/* SPDX-License-Identifier: MIT */
// The three phases that pack one file: compression, listing and
// decompression, in order.
#ifndef MIVO_PHASES_H
#define MIVO_PHASES_H

#include <string>

#include "console.h"
#include "pump.h"

// The input and the three files made from it; each suffix is appended to
// the whole argument, so data.bin gives data.bin.enc.
struct Names {
  explicit Names(const std::string& input)
      : input(input),
        packed(input + ".enc"),
        listing(input + ".txt"),
        unpacked(input + ".dec"),
        header(input + ".h") {}
  std::string input;
  std::string packed;
  std::string listing;
  std::string unpacked;
  std::string header;
};

// The three phases with `encoder` (mivo_encode_buffer or mivo_encode_buffer_best), the
// listing also writing NAME.h with the array `array` unless it is empty;
// false when one failed, and then the later ones did not run. Each phase
// puts its line to `lines`, opens and closes its own files on every path,
// and its output stands under its final name only once it is complete: a
// phase that fails leaves none, not even an older one. Once the new
// NAME.enc stands, no older NAME.txt or NAME.dec does (nor NAME.h when it
// is written), whatever ends the run.
bool pack(const Names& names, BufferCall encoder, const std::string& array, Lines& lines);

#endif
