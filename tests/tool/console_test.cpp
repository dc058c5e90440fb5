#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console.h"

namespace {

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
};

// Code page 932 bytes of a UTF-8 text, converted by the system at test time.
std::string system_shift_jis(const std::string& utf8) {
  char path[] = "/tmp/mivo-sjis-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  std::FILE* f = fdopen(fd, "wb");
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fclose(f);
  std::FILE* pipe = popen(("iconv -f UTF-8 -t CP932 " + std::string(path)).c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
    out.append(buf, n);
  }
  EXPECT_EQ(pclose(pipe), 0) << "iconv failed";
  std::remove(path);
  return out;
}

TEST(Console, ShiftJisBytesMatchTheSystemConversion) {
  for (const char* line : kLines) {
    const std::string expected = system_shift_jis(line);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(to_shift_jis(line), expected) << line;
  }
}

TEST(Console, ThisBuildWritesItsConfiguredEncoding) {
  const std::string line = text::output_write_failed;
#if MIVO_CONSOLE_SHIFT_JIS
  EXPECT_EQ(console_bytes(line), to_shift_jis(line));
#else
  EXPECT_EQ(console_bytes(line), line);
#endif
}

}  // namespace
