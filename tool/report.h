/* SPDX-License-Identifier: MIT */
// Number formatting for the console lines and the listing, the same under
// every locale and on every platform.
#ifndef MIVO_REPORT_H
#define MIVO_REPORT_H

#include <cstdint>
#include <string>

// The total as kilobytes with one decimal ("0.5" for 512): the exact value
// total / 1024 rounded to the nearest tenth, halves to even, as "%.1f" of
// total * 0.0009765625 gives in the C library.
std::string kilobytes(std::uint64_t total);

// `pattern` with "%u" replaced by the total and "%.1f" by its kilobytes,
// as in "完了 %u byte(%.1fKB)\n".
std::string fill_size(const char* pattern, std::uint64_t total);

// How much larger `larger` is than `base`, in percent with one decimal
// ("11.7"), rounded to the nearest tenth; `base` is not 0.
std::string percent_more(std::uint64_t larger, std::uint64_t base);

#endif
