// SPDX-License-Identifier: MIT
#include "listing.h"

#include <cstring>

#include "report.h"

std::string listing_start(std::uint64_t stream_size) {
  return fill_size("/* %ubyte(%.1fKB) */\n", stream_size);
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

bool starts_as_listing(const std::string& start) {
  // The size the line gives, which says how the whole line must read.
  // At most 19 digits, which any 64-bit size fits.
  constexpr std::size_t kDigits = 19;
  if (start.compare(0, 3, "/* ") != 0) {
    return false;
  }
  std::size_t end = 3;
  while (end < start.size() && end <= 3 + kDigits && start[end] >= '0' && start[end] <= '9') {
    ++end;
  }
  if (end == 3 || end > 3 + kDigits) {
    return false;
  }
  const std::uint64_t size = std::stoull(start.substr(3, end - 3));
  const std::string line = listing_start(size);
  const std::size_t text = line.size() - 1;
  if (start.compare(0, text, line, 0, text) != 0) {
    return false;
  }
  std::size_t next = text;
  if (start.compare(next, 2, "\r\n") == 0) {
    next += 2;
  } else if (start.compare(next, 1, "\n") == 0) {
    next += 1;
  } else {
    return false;
  }
  if (size == 0) {
    return next == start.size();
  }
  const auto hex = [&start](std::size_t i) {
    return i < start.size() &&
           ((start[i] >= '0' && start[i] <= '9') || (start[i] >= 'a' && start[i] <= 'f'));
  };
  return start.compare(next, 2, "0x") == 0 && hex(next + 2) && hex(next + 3) &&
         start.compare(next + 4, 1, ",") == 0;
}

std::string listing_text(const std::uint8_t* stream, std::size_t size) {
  std::string text = listing_start(size);
  append_entries(text, stream, size, 0);
  return text;
}
