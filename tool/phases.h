/* SPDX-License-Identifier: MIT */
// The three phases that pack one file (compression, listing and
// decompression, in order) and the decoding of a stream of one's own.
#ifndef MIVO_PHASES_H
#define MIVO_PHASES_H

#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "font.h"
#include "header.h"
#include "image.h"
#include "output_file.h"
#include "pump.h"

// The input and the files made from it; each suffix is appended to the
// whole argument, so data.bin gives data.bin.enc. With an output folder,
// the files go there under the input's base name.
struct Names {
  Names(const std::string& input, const std::string& output_dir);
  std::string input;
  std::string packed;
  std::string listing;
  std::string unpacked;
  std::string header;
  std::string preview;
};

// Where the files made from `input` go, less their suffix: `input` itself,
// or its base name in `output_dir` unless that is empty.
std::string output_base(const std::string& input, const std::string& output_dir);

// The folder the files made from `input` go to: `output_dir` unless that
// is empty, else the folder part of `input` ("" for none).
std::string output_folder(const std::string& input, const std::string& output_dir);

struct PackOptions {
  // mivo_encode_buffer or mivo_encode_buffer_best.
  BufferCall encoder = nullptr;
  // Whether the listing also writes NAME.h, and what it says then besides
  // the stream; the decoded size is the compression's.
  bool header = false;
  HeaderOptions header_options;
  // With `image`, NAME is a picture: a conversion phase comes first, and
  // its bytes are packed in place of the file's; one that fails writes
  // nothing at all. With `preview` too, NAME.preview.png is drawn from
  // NAME.dec once it stands, within the decompression phase.
  bool image = false;
  mivo::image::Options picture;
  bool preview = false;
  // With `piece` (bytes) or `band_rows` (rows of the picture, which give
  // the piece's bytes once it is converted), the input is packed whole in
  // memory in pieces that each decode alone, by mivo_encode_pieces or
  // mivo_encode_pieces_best as `best` says, and NAME.h gives the offsets.
  // A band whose bytes are no multiple of 8 fails the conversion.
  bool best = false;
  std::uint32_t piece = 0;
  std::uint32_t band_rows = 0;
  // With `font`, NAME is a font: the font phase comes first, its bitmap is
  // packed in place of the file's bytes, and NAME.h is the font's header
  // (`header` stays false), written once NAME.dec stands; with `text_file`
  // set, the characters are that file's, else `chars`, or 32 to 126 when
  // that is empty. The bitmap is packed in pieces of `piece` bytes, or
  // kDefaultPiece when that is 0, unless `font_raw`.
  bool font = false;
  mivo::font::Size font_size;
  std::vector<std::uint32_t> chars;
  std::string text_file;
  bool font_raw = false;
  // The font's header, made by the font phase.
  std::string font_header;
};

// The three phases; false when one failed, and then the later ones did not
// run. Each phase puts its line to `lines`, opens and closes its own files
// on every path, and its output stands under its final name only once it
// is complete: a phase that fails leaves none, not even an older one. Once
// the new NAME.enc stands, no older NAME.txt or NAME.dec does (nor NAME.h
// when it is written), whatever ends the run; and the later phases read
// the stream this run wrote, or fail when another program has replaced it.
// Every output takes the permission bits of the file it is made from.
bool pack(const Names& names, const PackOptions& options, Lines& lines);

// The name that decoding `stream` writes: NAME for NAME.enc, else
// STREAM.dec, in `output_dir` unless that is empty.
std::string decoded_name(const std::string& stream, const std::string& output_dir);

// Decodes `stream` into `output` with the decompression phase's line;
// `older` says what becomes of a file already named `output`.
bool unpack(const std::string& stream, const std::string& output, OutputFile::Older older,
            Lines& lines);

#endif
