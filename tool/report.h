/* SPDX-License-Identifier: MIT */
// Number formatting for the console lines and the listing, the same under
// every locale and on every platform.
#ifndef MIVO_REPORT_H
#define MIVO_REPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

// The total as kilobytes with one decimal ("0.5" for 512): the exact value
// total / 1024 rounded to the nearest tenth, halves to even, as "%.1f" of
// total * 0.0009765625 gives in the C library.
std::string kilobytes(std::uint64_t total);

// `pattern` with "%u" replaced by the total and "%.1f" by its kilobytes,
// as in "完了 %u byte(%.1fKB)\n".
std::string fill_size(const char* pattern, std::uint64_t total);

// The header line of a listing of a `total`-byte stream.
std::string listing_header(std::uint64_t total);

// Appends the "0x%02x," entries for `n` stream bytes to `text`, the first
// having index `index`; a line end follows every sixteenth entry.
void append_entries(std::string& text, const std::uint8_t* bytes, std::size_t n,
                    std::uint64_t index);

#endif
