// SPDX-License-Identifier: MIT
#include "expected_output.h"

#include <cstdio>

#include "console.h"

namespace {

// Builds the text that tests compare with the tool's output, as plain strings with "\n" line ends.
// For console lines, printed passes such a string through console_bytes and then text_mode;
// listing_of applies text_mode alone. Sizes in the console lines and in the listing's head share
// one kilobyte format, total / 1024 to one decimal, so 1536 gives "1.5".
std::string kb(std::size_t total) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", double(total) * 0.0009765625);
  return s;
}

// The listing written out by hand from its definition, with "\n" for the
// line end.
std::string listing_lines(const Bytes& stream) {
  std::string s = "/* " + std::to_string(stream.size()) + "byte(" + kb(stream.size()) + "KB) */\n";
  for (std::size_t i = 0; i < stream.size(); ++i) {
    // An entry such as "0xff," takes five characters and the terminator, so it fits.
    char entry[8];
    std::snprintf(entry, sizeof entry, "0x%02x,", stream[i]);
    s += entry;
    // Breaks after each sixteenth entry only: 32 bytes end with a line end, 20 bytes end right
    // after the last comma.
    if (i % 16 == 15) {
      s += '\n';
    }
  }
  return s;
}

}  // namespace

std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::string text_mode(const std::string& text) {
#ifdef _WIN32
  std::string out;
  for (const char c : text) {
    out += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return out;
#else
  return text;
#endif
}

std::string printed(const std::string& lines) { return text_mode(console_bytes(lines)); }

std::string size_line(std::size_t total) {
  return "完了 " + std::to_string(total) + " byte(" + kb(total) + "KB)\n";
}

std::string success_lines(std::size_t packed, std::size_t plain) {
  // size_line brings its own line end, so only the middle line needs one here.
  return "圧縮中: " + size_line(packed) + "CSV化: 完了\n解凍中: " + size_line(plain);
}

std::string name_line(const std::string& name) { return "==> " + name + " <==\n"; }

std::string listing_of(const Bytes& stream) { return text_mode(listing_lines(stream)); }

Bytes distinct_bytes(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = std::uint8_t(i);
  }
  return b;
}

std::string grew(const std::string& name, const char* percent) {
  // The percentage is inserted as given, so the caller settles its rounding.
  return "mivo: " + name + ": warning: the stream is " + percent + "% larger than the input\n";
}

std::string synopsis_lines() {
  return "Usage: mivo [-q] [--best] [--header] [--name=IDENT] [--piece=BYTES] [-O DIR]\n"
         "            [--image=LAYOUT [--threshold=N|auto] [--invert] [--dither] [--alpha[=8]]\n"
         "             [--background=COLOR] [--preview] [--band=ROWS]\n"
         "             [--frames [--delay=MS]]]\n"
         "            [--font=SIZE [--chars=RANGES | --text=FILE] [--font-raw]] [--] NAME...\n"
         "       mivo -d [-f] [-q] [-O DIR] [--] STREAM...\n";
}

std::string refused(const std::string& line) {
  // Nothing separates the two, so `line` must end with its own "\n".
  return line + synopsis_lines() + "Try 'mivo --help' for more.\n";
}
