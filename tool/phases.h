/* SPDX-License-Identifier: MIT */
// The three phases that pack one file: compression, listing and
// decompression, in order.
#ifndef MIVO_PHASES_H
#define MIVO_PHASES_H

#include <string>

#include "console.h"
#include "image.h"
#include "pump.h"

// The input and the three files made from it; each suffix is appended to
// the whole argument, so data.bin gives data.bin.enc.
struct Names {
  explicit Names(const std::string& input)
      : input(input),
        packed(input + ".enc"),
        listing(input + ".txt"),
        unpacked(input + ".dec"),
        header(input + ".h"),
        preview(input + ".preview.png") {}
  std::string input;
  std::string packed;
  std::string listing;
  std::string unpacked;
  std::string header;
  std::string preview;
};

// What --image asks of a name: that it be converted before it is packed,
// and with `preview` that NAME.preview.png be drawn from NAME.dec.
struct Picture {
  mivo::image::Options options;
  bool preview = false;
};

// The three phases with `encoder` (mivo_encode_buffer or mivo_encode_buffer_best), the
// listing also writing NAME.h with the array `array` unless it is empty;
// false when one failed, and then the later ones did not run. With a
// `picture`, a conversion phase comes first, and its bytes are packed in
// place of the file's; one that fails writes nothing at all. Its
// NAME.preview.png is written at the end of the decompression phase, once
// NAME.dec stands, from which it is drawn. Each phase
// puts its line to `lines`, opens and closes its own files on every path,
// and its output stands under its final name only once it is complete: a
// phase that fails leaves none, not even an older one. Once the new
// NAME.enc stands, no older NAME.txt or NAME.dec does (nor NAME.h when it
// is written), whatever ends the run.
bool pack(const Names& names, BufferCall encoder, const std::string& array, const Picture* picture,
          Lines& lines);

#endif
