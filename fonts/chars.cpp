// SPDX-License-Identifier: MIT
// What the command line says of a font: its size and its characters.
#include <algorithm>

#include "font.h"

namespace mivo::font {
namespace {

// Reads a font size, lists of character ranges and UTF-8 text into the values the font stage works
// on, and writes a size back as text. Each parser builds its result in locals and assigns the
// caller's variable only once the whole input has passed, so refused input leaves that variable as
// it was. The two parsers that collect code points keep input order and repeats at first, and rely
// on sort_unique at the end for the order that render needs.
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// std::unique drops only neighbouring repeats, so the sort comes first: 5, 3, 5 becomes 3, 5, 5
// and then 3, 5.
void sort_unique(std::vector<std::uint32_t>& code_points) {
  std::sort(code_points.begin(), code_points.end());
  code_points.erase(std::unique(code_points.begin(), code_points.end()), code_points.end());
}

// A decimal or 0x hexadecimal number up to kLastCodePoint.
bool read_number(std::string_view text, std::uint32_t& value) {
  const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hexadecimal ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 8) {
    return false;
  }
  std::uint32_t v = 0;
  for (const char c : digits) {
    std::uint32_t d = 0;
    if (c >= '0' && c <= '9') {
      d = std::uint32_t(c - '0');
    } else if (hexadecimal && c >= 'a' && c <= 'f') {
      d = std::uint32_t(c - 'a' + 10);
    } else if (hexadecimal && c >= 'A' && c <= 'F') {
      d = std::uint32_t(c - 'A' + 10);
    } else {
      return false;
    }
    // v is at most 0x10FFFF here, so even 16 * v + 15 is 0x10FFFFF and cannot overflow.
    v = v * (hexadecimal ? 16 : 10) + d;
    if (v > kLastCodePoint) {
      return false;
    }
  }
  value = v;
  return true;
}

}  // namespace

bool parse_size(std::string_view text, Size& size) {
  // Leaves one to three characters before the unit, so number[0] exists and the value stays below
  // 1000.
  if (text.size() < 3 || text.size() > 5) {
    return false;
  }
  const std::string_view unit = text.substr(text.size() - 2);
  const std::string_view number = text.substr(0, text.size() - 2);
  if ((unit != "px" && unit != "pt") || number[0] == '0' ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  int value = 0;
  for (const char c : number) {
    value = value * 10 + (c - '0');
  }
  if (value > 255) {
    return false;
  }
  size.value = value;
  size.points = unit == "pt";
  return true;
}

std::string size_name(const Size& size) {
  return std::to_string(size.value) + (size.points ? "pt" : "px");
}

bool parse_ranges(std::string_view text, std::vector<std::uint32_t>& code_points,
                  std::string& why) {
  std::vector<std::uint32_t> out;
  std::size_t start = 0;
  // The <= gives an empty item after a trailing comma or for empty text, which read_number
  // refuses.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // A single code point is read twice and becomes a range of one.
    const bool read =
        dash == std::string_view::npos
            ? read_number(item, first) && read_number(item, last)
            : read_number(item.substr(0, dash), first) && read_number(item.substr(dash + 1), last);
    if (!read) {
      why = "'" + std::string(item) +
            "' is no code point (decimal or 0x hexadecimal, up to 0x10FFFF) nor range A-B of them";
      return false;
    }
    if (first > last) {
      why = "the range '" + std::string(item) + "' ends before it starts";
      return false;
    }
    for (std::uint32_t c = first; c <= last; ++c) {
      out.push_back(c);
    }
    start = comma + 1;
  }
  sort_unique(out);
  code_points = std::move(out);
  return true;
}

bool chars_of_text(const std::uint8_t* text, std::size_t size,
                   std::vector<std::uint32_t>& code_points, std::string& why) {
  std::vector<std::uint32_t> out;
  std::size_t i = size >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF ? 3 : 0;
  while (i < size) {
    const std::uint8_t lead = text[i];
    // Continuation bytes that follow the lead; -1 for a byte that cannot start a character. 0xC0
    // and 0xC1 could only begin overlong forms.
    const int extra = lead < 0x80                   ? 0
                      : lead >= 0xC2 && lead < 0xE0 ? 1
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xF0 && lead < 0xF5 ? 3
                                                    : -1;
    // The mask keeps the lead's payload, 0x1F, 0x0F or 0x07 for longer forms. E2 82 AC starts as
    // 2, becomes 0x82 and ends as 0x20AC.
    std::uint32_t c = extra <= 0 ? lead : std::uint32_t(lead & (0x3F >> extra));
    bool valid = extra >= 0 && i + std::size_t(extra) < size;
    for (int k = 1; valid && k <= extra; ++k) {
      const std::uint8_t next = text[i + std::size_t(k)];
      valid = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3Fu);
    }
    // The lead bytes already exclude overlong two-byte forms, so only longer ones need a least
    // value.
    const std::uint32_t least = extra == 3 ? 0x10000 : extra == 2 ? 0x800 : 0;
    if (!valid || c < least || c > kLastCodePoint || (c >= 0xD800 && c <= 0xDFFF)) {
      why = "the bytes from offset " + std::to_string(i) + " are not UTF-8";
      return false;
    }
    if (c != '\n' && c != '\r') {
      out.push_back(c);
    }
    i += std::size_t(extra) + 1;
  }
  sort_unique(out);
  code_points = std::move(out);
  return true;
}

std::vector<std::uint32_t> ascii() {
  std::vector<std::uint32_t> out;
  for (std::uint32_t c = 32; c <= 126; ++c) {
    out.push_back(c);
  }
  return out;
}

}  // namespace mivo::font
