// SPDX-License-Identifier: MIT
#include "console.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Pairs a character with its two Shift_JIS bytes. to_shift_jis() looks through the whole table for
// each non-ASCII character, so the order of the entries does not matter.
struct Glyph {
  char32_t code_point;
  unsigned char sjis[2];
};

// Every non-ASCII character of the console lines.
constexpr Glyph kGlyphs[] = {
    {U'が', {0x82, 0xAA}}, {U'き', {0x82, 0xAB}}, {U'け', {0x82, 0xAF}}, {U'せ', {0x82, 0xB9}},
    {U'に', {0x82, 0xC9}}, {U'ま', {0x82, 0xDC}}, {U'め', {0x82, 0xDF}}, {U'ん', {0x82, 0xF1}},
    {U'ァ', {0x83, 0x40}}, {U'イ', {0x83, 0x43}}, {U'フ', {0x83, 0x74}}, {U'ル', {0x83, 0x8B}},
    {U'中', {0x92, 0x86}}, {U'了', {0x97, 0xB9}}, {U'入', {0x93, 0xFC}}, {U'凍', {0x93, 0x80}},
    {U'出', {0x8F, 0x6F}}, {U'力', {0x97, 0xCD}}, {U'化', {0x89, 0xBB}}, {U'名', {0x96, 0xBC}},
    {U'圧', {0x88, 0xB3}}, {U'完', {0x8A, 0xAE}}, {U'書', {0x8F, 0x91}}, {U'縮', {0x8F, 0x6B}},
    {U'解', {0x89, 0xF0}}, {U'読', {0x93, 0xC7}}, {U'込', {0x8D, 0x9E}}, {U'開', {0x8A, 0x4A}},
    {U'あ', {0x82, 0xA0}}, {U'い', {0x82, 0xA2}}, {U'ぎ', {0x82, 0xAC}}, {U'す', {0x82, 0xB7}},
    {U'て', {0x82, 0xC4}}, {U'で', {0x82, 0xC5}}, {U'は', {0x82, 0xCD}}, {U'り', {0x82, 0xE8}},
    {U'れ', {0x82, 0xEA}}, {U'像', {0x91, 0x9C}}, {U'変', {0x95, 0xCF}}, {U'壊', {0x89, 0xF3}},
    {U'大', {0x91, 0xE5}}, {U'換', {0x8A, 0xB7}}, {U'画', {0x89, 0xE6}}, {U'分', {0x95, 0xAA}},
    {U'割', {0x8A, 0x84}}, {U'帯', {0x91, 0xD1}}, {U'の', {0x82, 0xCC}}, {U'行', {0x8D, 0x73}},
    {U'数', {0x90, 0x94}}, {U'合', {0x8D, 0x87}}, {U'ォ', {0x83, 0x48}}, {U'ト', {0x83, 0x67}},
    {U'ン', {0x83, 0x93}},
};

// Whether the console's last line lacks its end. Set before a line's start
// is written and cleared after its end is, so that an interruption in
// between finds it set.
std::atomic<bool> line_open{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");

// Why a write to standard output failed, the first time one did.
std::string lost_reason;

}  // namespace

std::string to_shift_jis(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += char(lead);
      ++i;
      continue;
    }
    // The lead byte gives the number of bytes that follow and, through the mask, its own payload
    // bits. The bytes E3 81 8C give extra = 2 and mask 0x0F, so cp starts at 3, becomes 0xC1, then
    // 0x304C, which is 'が'.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t cp = lead & (0x3F >> extra);
    // The size check keeps a sequence cut off by the end of the string from being read past it; i
    // then lands beyond the end and the outer loop stops.
    for (int k = 1; k <= extra && i + std::size_t(k) < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
    }
    i += std::size_t(extra) + 1;
    // One '?' stands for the whole character, however many UTF-8 bytes it took, unless the table
    // has an entry.
    char mapped[2] = {'?', 0};
    int width = 1;
    for (const Glyph& g : kGlyphs) {
      if (g.code_point == cp) {
        mapped[0] = char(g.sjis[0]);
        mapped[1] = char(g.sjis[1]);
        width = 2;
      }
    }
    out.append(mapped, std::size_t(width));
  }
  return out;
}

std::string console_bytes(const std::string& utf8) {
#if MIVO_CONSOLE_SHIFT_JIS
  return to_shift_jis(utf8);
#else
  return utf8;
#endif
}

void say(const std::string& utf8) { say_verbatim(console_bytes(utf8)); }

void say_verbatim(const std::string& bytes) {
  // An empty string leaves line_open as it was, since it neither begins nor ends a line.
  const bool ends_a_line = !bytes.empty() && bytes.back() == '\n';
  if (!bytes.empty() && !ends_a_line) {
    line_open = true;
  }
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // The flush stands first in the condition so that it runs even after a short write. Only the
  // first reason is kept, for output_lost() to report at the end.
  if ((std::fflush(stdout) != 0 || !wrote) && lost_reason.empty()) {
    lost_reason = std::strerror(errno);
  }
  if (ends_a_line) {
    line_open = false;
  }
}

void tell(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

bool output_lost(std::string& reason) {
  if (std::fflush(stdout) != 0 && lost_reason.empty()) {
    lost_reason = std::strerror(errno);
  }
  reason = lost_reason;
  return !lost_reason.empty();
}

void end_a_cut_line() {
  // The exchange tests and clears the flag in one step, so that a handler and another thread
  // arriving together write one line end between them. The write then bypasses stdio, whose
  // functions may not be called from a signal handler that interrupted one of them.
  if (!line_open.exchange(false)) {
    return;
  }
#ifdef _WIN32
  // Standard output is in text mode, which writes a line end so.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "\r\n", 2, &written, nullptr);
#else
  // Nothing to do about a write that fails: the run is ending.
  if (write(STDOUT_FILENO, "\n", 1) < 0) {
    return;
  }
#endif
}

void Lines::name(const std::string& verbatim) {
  const std::string line = "==> " + verbatim + " <==\n";
  if (quiet_) {
    // Kept for failed(), which prints it only if a phase of this name goes wrong.
    name_line_ = line;
  } else {
    say_verbatim(line);
  }
}

void Lines::begin(const char* start) {
  if (quiet_) {
    start_ = start;
  } else {
    say(start);
  }
}

void Lines::done(const std::string& result) const {
  if (!quiet_) {
    say(result);
  }
}

void Lines::failed(const Failure& failure) {
  if (quiet_) {
    // The name's bytes are already in the console's encoding and go out unconverted, while the
    // start and the failure text are UTF-8 and go through say(). With no name line held, this
    // writes nothing.
    say_verbatim(name_line_);
    // Cleared so that a second failure under the same name does not print the name's line again.
    name_line_.clear();
    say(start_ + failure.line);
  } else {
    say(failure.line);
  }
  tell("mivo: " + failure.file + ": " + failure.reason + "\n");
}

void Lines::warn(const std::string& file, const std::string& text) const {
  if (!quiet_) {
    tell("mivo: " + file + ": warning: " + text + "\n");
  }
}
