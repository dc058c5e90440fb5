/* SPDX-License-Identifier: MIT */
// The C header of an asset (NAME.h): its stream as a named array, and the
// sizes of the stream and of what it decodes to as macros, so that firmware
// can size its buffers at compile time.
#ifndef MIVO_HEADER_H
#define MIVO_HEADER_H

#include <cstdint>
#include <string>

// The array's name for the file `name` (a path is allowed): its file name
// with every run of other characters than ASCII letters, digits and '_'
// made one '_', and none at either end; one that would start with a digit,
// be empty, or be a keyword of C or C++ or a name the standard headers
// define gets the prefix "asset_". Always a C and C++ identifier.
std::string array_name_for(const std::string& name);

// Whether `text` can name the array: an identifier of C and C++ that is no
// keyword of either, nor a name the standard headers define.
bool is_array_name(const std::string& text);

// The header's text before the entries of a `stream_size`-byte stream that
// decodes to `decoded_size` bytes, and after them. The entries are the
// listing's, so the array has as many as the stream has bytes; C has no
// empty array, so an empty stream's array holds one 0 after its last
// entry, which the size macro does not count.
std::string header_start(const std::string& array, std::uint64_t stream_size,
                         std::uint64_t decoded_size);
std::string header_end(std::uint64_t stream_size);

#endif
