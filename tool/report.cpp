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

std::string percent_more(std::uint64_t larger, std::uint64_t base) {
  // In tenths of a percent, rounded half up; exact while the difference
  // stays below 9 PB, far beyond any file the tool is given.
  const std::uint64_t tenths = ((larger - base) * 2000 + base) / (2 * base);
  return std::to_string(std::uint64_t(tenths / 10)) + '.' + char('0' + int(tenths % 10));
}
