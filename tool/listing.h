/* SPDX-License-Identifier: MIT */
// The listing of a stream (NAME.txt): a comment line with its size, then
// its bytes as "0x%02x," entries, sixteen to a line. Pure functions of the
// stream's bytes, so that any build (the tool, a web page) writes the same
// text.
#ifndef MIVO_LISTING_H
#define MIVO_LISTING_H

#include <cstddef>
#include <cstdint>
#include <string>

// The comment line that starts the listing of a `stream_size`-byte stream.
std::string listing_start(std::uint64_t stream_size);

// Appends the entries for `n` stream bytes to `text`, the first having
// index `index`; a line end follows every sixteenth entry. Pieces appended
// in order give the text of the whole.
void append_entries(std::string& text, const std::uint8_t* bytes, std::size_t n,
                    std::uint64_t index);

// The whole listing of the `size` bytes at `stream`.
std::string listing_text(const std::uint8_t* stream, std::size_t size);

// Whether `start`, the first bytes of a file (all of them when it is
// short), begin as a listing that this tool writes, with either line end:
// exactly the comment line listing_start() writes, then the first entry,
// or nothing for an empty stream.
bool starts_as_listing(const std::string& start);

#endif
