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

namespace {

// The entries "0x00," to "0xff,", made once when the tool is compiled, so
// that the listing copies five bytes per stream byte rather than format
// them.
struct EntryTable {
  char entry[256][5];
  constexpr EntryTable() : entry() {
    constexpr char kHex[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      entry[b][0] = '0';
      entry[b][1] = 'x';
      entry[b][2] = kHex[b >> 4];
      entry[b][3] = kHex[b & 15];
      entry[b][4] = ',';
    }
  }
};
constexpr EntryTable kEntries;

}  // namespace

void append_entries(std::string& text, const std::uint8_t* bytes, std::size_t n,
                    std::uint64_t index) {
  // Sized once and filled in place: the listing is five times the stream.
  const std::size_t line_ends = std::size_t((index + n) / 16 - index / 16);
  const std::size_t start = text.size();
  text.resize(start + 5 * n + line_ends);
  char* p = &text[start];
  const std::uint8_t* const end = bytes + n;
  // A line at a time: its entries, then its line end once it has sixteen.
  while (bytes != end) {
    const std::size_t room = 16 - std::size_t(index % 16);
    const std::size_t left = std::size_t(end - bytes);
    const std::size_t take = left < room ? left : room;
    for (const std::uint8_t* const line_end = bytes + take; bytes != line_end; ++bytes) {
      std::memcpy(p, kEntries.entry[*bytes], 5);
      p += 5;
    }
    index += take;
    if (take == room) {
      *p++ = '\n';
    }
  }
}
