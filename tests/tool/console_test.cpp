// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <string>

#include "console.h"

namespace {

// The texts the first test compares with the system's own conversion; a text left out of this list
// is not compared there.
const char* const kLines[] = {
    text::usage,
    text::compressing,
    text::listing,
    text::decompressing,
    text::done,
    text::done_size,
    text::input_open_failed,
    text::input_read_failed,
    text::packed_open_failed,
    text::packed_read_failed,
    text::output_open_failed,
    text::output_write_failed,
    text::converting,
    text::not_an_image,
    text::image_damaged,
    text::image_too_large,
    text::image_not_supported,
};

// Code page 932 bytes of a UTF-8 text, converted by the system at test time.
#ifdef _WIN32
std::string system_shift_jis(const std::string& utf8) {
  // With no output buffer the call only returns the length needed. The explicit byte count keeps a
  // terminator out of it, and malformed UTF-8 gives 0.
  const int n_wide =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  EXPECT_GT(n_wide, 0) << "not UTF-8";
  std::wstring wide(std::size_t(n_wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n_wide);
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(932, 0, wide.data(), n_wide, nullptr, 0, nullptr, &lossy);
  std::string out(std::size_t(n), '\0');
  WideCharToMultiByte(932, 0, wide.data(), n_wide, out.data(), n, nullptr, nullptr);
  EXPECT_FALSE(lossy) << "code page 932 lacks a character";
  return out;
}
#else
// popen reads the converted bytes back through its one pipe, so the text reaches iconv in a
// temporary file.
std::string system_shift_jis(const std::string& utf8) {
  char path[] = "/tmp/mivo-sjis-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  std::FILE* f = fdopen(fd, "wb");
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  // Closing flushes the buffered text, which iconv, a separate process, could otherwise miss; it
  // also closes fd.
  std::fclose(f);
  std::FILE* pipe = popen(("iconv -f UTF-8 -t CP932 " + std::string(path)).c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
    out.append(buf, n);
  }
  // iconv exits with a nonzero status when it meets a character it cannot convert, so such a text
  // fails here.
  EXPECT_EQ(pclose(pipe), 0) << "iconv failed";
  std::remove(path);
  return out;
}
#endif

TEST(Console, ShiftJisBytesMatchTheSystemConversion) {
  for (const char* line : kLines) {
    const std::string expected = system_shift_jis(line);
    // The helper's EXPECT checks do not stop it, so an empty result ends the test here.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(to_shift_jis(line), expected) << line;
  }
}

// The encoding is chosen at compile time, so one build checks one branch.
TEST(Console, ThisBuildWritesItsConfiguredEncoding) {
  const std::string line = text::output_write_failed;
#if MIVO_CONSOLE_SHIFT_JIS
  EXPECT_EQ(console_bytes(line), to_shift_jis(line));
#else
  EXPECT_EQ(console_bytes(line), line);
#endif
}

}  // namespace
