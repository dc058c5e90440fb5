// SPDX-License-Identifier: MIT
#include "report.h"

#include <cstring>

std::string kilobytes(std::uint64_t total) {
  std::uint64_t whole = total >> 10;
  const std::uint64_t scaled = (total & 1023) * 10;
  std::uint64_t tenth = scaled >> 10;
  const std::uint64_t rest = scaled & 1023;
  if (rest > 512 || (rest == 512 && (tenth & 1) != 0)) {
    ++tenth;
  }
  if (tenth == 10) {
    ++whole;
    tenth = 0;
  }
  return std::to_string(whole) + '.' + char('0' + tenth);
}

std::string fill_size(const char* pattern, std::uint64_t total) {
  std::string out;
  for (const char* p = pattern; *p != '\0';) {
    if (std::strncmp(p, "%u", 2) == 0) {
      out += std::to_string(total);
      p += 2;
    } else if (std::strncmp(p, "%.1f", 4) == 0) {
      out += kilobytes(total);
      p += 4;
    } else {
      out += *p++;
    }
  }
  return out;
}

std::string listing_header(std::uint64_t total) {
  return fill_size("/* %ubyte(%.1fKB) */\n", total);
}

void append_entries(std::string& text, const std::uint8_t* bytes, std::size_t n,
                    std::uint64_t index) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Sized once and filled in place: the listing is five times the stream,
  // and appending entry by entry was a large part of a run.
  const std::size_t line_ends = std::size_t((index + n) / 16 - index / 16);
  const std::size_t start = text.size();
  text.resize(start + 5 * n + line_ends);
  char* p = &text[start];
  for (std::size_t i = 0; i < n; ++i, ++index) {
    p[0] = '0';
    p[1] = 'x';
    p[2] = kHex[bytes[i] >> 4];
    p[3] = kHex[bytes[i] & 15];
    p[4] = ',';
    p += 5;
    if (index % 16 == 15) {
      *p++ = '\n';
    }
  }
}
