/* SPDX-License-Identifier: MIT */
// The C header of an asset (NAME.h): its stream as a named array, and the
// sizes of the stream and of what it decodes to as macros, so that firmware
// can size its buffers at compile time. Pure functions of the stream's
// bytes and the options, so that any build writes the same text.
#ifndef MIVO_HEADER_H
#define MIVO_HEADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a header says besides its stream.
struct HeaderOptions {
  // The array's name: one that array_name_for gives or refusal_of accepts.
  std::string array;
  // The bytes the stream decodes to.
  std::uint64_t decoded_size = 0;
  // Lines placed as they are after the size macros, such as the macros or
  // comments of a picture's width and layout; each a line of C without its
  // line end.
  std::vector<std::string> extra_lines;
  // A stream in pieces (--piece, --band): the bytes of each piece but the
  // last, 0 for a stream not in pieces; the offsets of the pieces in the
  // stream, the stream's size after the last; and the rows of a picture's
  // band, 0 unless the pieces were given so.
  struct Pieces {
    std::uint32_t size = 0;
    std::vector<std::uint32_t> offsets;
    std::uint32_t band_rows = 0;
  } pieces;
  // The stream's in-place margin (inplace.h), which header_text finds
  // itself; header_start takes it from here.
  std::uint64_t inplace_margin = 0;
};

// The array's name for the file `name` (a path is allowed): its file name
// with every run of other characters than ASCII letters and digits made
// one '_', and none at either end; one that would start with a digit, be
// empty, or be refused by refusal_of gets the prefix "asset_". Always a
// name that refusal_of accepts.
std::string array_name_for(const std::string& name);

// Why `text` cannot name the array, as the end of a sentence ("it is a
// keyword of C or C++"), or empty when it can: a header with it must
// compile after every standard C and C++ header in C17, C23 and C++17, so
// it must be an identifier that is not reserved (no leading '_', no "__"),
// no keyword, no name or reserved prefix of the standard C library or of
// what glibc's headers bring into C++ (the POSIX and GNU names), no macro a
// compiler predefines, and none of this project's own MIVO_ names; and so
// must each macro name the header makes of it (text + "_SIZE",
// "_DECODED_SIZE", "_WIDTH", "_HEIGHT"). The guard and the attribute macro
// start with MIVO_, which no standard header takes.
std::string refusal_of(const std::string& text);

// The header's text before the entries of a `stream_size`-byte stream, and
// after them. The entries are the listing's, so the array has as many as
// the stream has bytes; C has no empty array, so an empty stream's array
// holds one 0 after its last entry, which the size macro does not count.
//
// A stream in pieces also gets the macros <array>_PIECE_SIZE and
// <array>_PIECES (and <array>_BAND_ROWS for a band), and after the array
// the array <array>_OFFSETS of the pieces' offsets, <array>_PIECES + 1 of
// them, uint16_t while the stream is under 64 KiB and uint32_t from there,
// placed like the stream.
std::string header_start(const HeaderOptions& options, std::uint64_t stream_size);
std::string header_end(const HeaderOptions& options, std::uint64_t stream_size);

// Whether `start`, the first bytes of a file, begin as a header that this
// tool writes, with either line end: exactly the comment line and the
// guard's first line that header_start() writes for the array, sizes and
// guard that the comment names.
bool starts_as_header(const std::string& start);

// The whole header of the `size` bytes at `stream`.
std::string header_text(const HeaderOptions& options, const std::uint8_t* stream, std::size_t size);

#endif
