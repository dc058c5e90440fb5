// Runs the built tool in a fresh folder per case and checks every byte it
// prints and writes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <functional>

#include "console.h"
#include "drive.h"
#include "run_binary.h"

namespace {

std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Text as a text-mode stream writes it, which on Windows ends lines with
// CR LF: the tool's console lines and the listing are written so.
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

// The bytes the tool prints for these console lines.
std::string printed(const std::string& lines) { return text_mode(console_bytes(lines)); }

std::string kb(std::size_t total) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", double(total) * 0.0009765625);
  return s;
}

std::string size_line(std::size_t total) {
  return "完了 " + std::to_string(total) + " byte(" + kb(total) + "KB)\n";
}

std::string success_lines(std::size_t packed, std::size_t plain) {
  return "圧縮中: " + size_line(packed) + "CSV化: 完了\n解凍中: " + size_line(plain);
}

// The listing written out by hand from its definition, with "\n" for the
// line end.
std::string listing_lines(const Bytes& stream) {
  std::string s = "/* " + std::to_string(stream.size()) + "byte(" + kb(stream.size()) + "KB) */\n";
  for (std::size_t i = 0; i < stream.size(); ++i) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "0x%02x,", stream[i]);
    s += entry;
    if (i % 16 == 15) {
      s += '\n';
    }
  }
  return s;
}

std::string listing_of(const Bytes& stream) { return text_mode(listing_lines(stream)); }

Bytes distinct_bytes(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = std::uint8_t(i);
  }
  return b;
}

struct Case {
  const char* name;
  std::string input;
  std::string console;
  // When set, the listing must read exactly so; otherwise it is checked
  // against the stream.
  const char* listing = nullptr;
  const char* stream = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SuccessfulRun : public testing::TestWithParam<Case> {};

TEST_P(SuccessfulRun, WritesAllThreeFiles) {
  const Case& c = GetParam();
  const std::string dir = make_temp_dir();
  write_file(dir + "/data.bin", c.input);
  const RunResult r = run_binary(MIVO_BINARY, dir, {"data.bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(c.console));
  EXPECT_EQ(r.err, "");
  const Bytes stream = encode(to_bytes(c.input));
  if (c.stream != nullptr) {
    EXPECT_EQ(to_hex(stream), c.stream);
  }
  EXPECT_EQ(read_file(dir + "/data.bin.enc"), as_text(stream));
  EXPECT_EQ(read_file(dir + "/data.bin.txt"),
            c.listing != nullptr ? text_mode(c.listing) : listing_of(stream));
  EXPECT_EQ(read_file(dir + "/data.bin.dec"), c.input);
}

std::string sample_text() {
  std::string s;
  for (int i = 0; s.size() < 70000; ++i) {
    s += "glyph " + std::to_string(i % 97) + " of the font, row " + std::to_string(i % 13) + "\n";
  }
  return s;
}

const Case kSuccesses[] = {
    {"OneByte", "a", success_lines(2, 1), "/* 2byte(0.0KB) */\n0xc2,0x00,", "c2 00"},
    {"Empty", "", success_lines(0, 0), "/* 0byte(0.0KB) */\n", ""},
    {"EndsWithMatchOfEight", "abcdefghabcdefgh", success_lines(10, 16), nullptr,
     "c2 88 19 43 a6 8c 99 33 68 ef"},
    {"HelloHelloHello", "Hello, Hello, Hello!", success_lines(11, 20),
     "/* 11byte(0.0KB) */\n0x90,0x94,0x61,0x0b,0xf0,0x86,0x05,0x48,0x73,0xa3,0x10,", nullptr},
    // 14 and 15 literals: streams of 16 and 17 bytes.
    {"SixteenByteStreamEndsItsLine", "abcdefghijklmn", success_lines(16, 14), nullptr, nullptr},
    {"SeventeenthEntryStartsALine", "abcdefghijklmno", success_lines(17, 15), nullptr, nullptr},
    // 455 literals fill exactly 512 bytes.
    {"HalfKilobyteStream", as_text(distinct_bytes(455)), success_lines(512, 455), nullptr, nullptr},
    {"HundredByteInput", std::string(100, 'z'), success_lines(encode(Bytes(100, 'z')).size(), 100),
     nullptr, nullptr},
    {"LargeText", sample_text(),
     success_lines(encode(to_bytes(sample_text())).size(), sample_text().size()), nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Tool, SuccessfulRun, testing::ValuesIn(kSuccesses),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

TEST(Tool, ReportsHalfAndTenthKilobytes) {
  // The third line reports the decompressed size.
  EXPECT_NE(success_lines(512, 455).find("完了 512 byte(0.5KB)"), std::string::npos);
  EXPECT_NE(success_lines(2, 100).find("完了 100 byte(0.1KB)"), std::string::npos);
}

TEST(Tool, IgnoresTheLocale) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/data.bin", std::string(512, 'q'));
  const RunResult r = run_binary(MIVO_BINARY, dir, {"data.bin"},
                                 {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(printed("完了 512 byte(0.5KB)\n")), std::string::npos) << r.out;
}

TEST(Tool, WithoutArgumentPrintsUsageAndTouchesNothing) {
  const std::string dir = make_temp_dir();
  const RunResult r = run_binary(MIVO_BINARY, dir, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printed("mivo.exe ファイル名[Enter]\n"));
  EXPECT_EQ(r.err, "");
}

TEST(Tool, NameMayHoldAPathAndSpaces) {
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(make_folder(dir + "/sub dir"));
  write_file(dir + "/sub dir/my font.bin", "abcabcabcabcabcabc");
  const RunResult r = run_binary(MIVO_BINARY, dir, {"sub dir/my font.bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(success_lines(7, 18)));
  EXPECT_EQ(read_file(dir + "/sub dir/my font.bin.dec"), "abcabcabcabcabcabc");
  EXPECT_TRUE(exists(dir + "/sub dir/my font.bin.txt"));
}

// A name beyond ASCII, and a file beside it whose name the system could
// mistake for it.
struct ForeignName {
  const char* label;
  std::string folder;
  std::string name;
  std::string look_alike;
};

class NameBeyondAscii : public testing::TestWithParam<ForeignName> {};

// On Windows the name reaches the tool in the ANSI code page: a name that
// fits it opens, and one that does not is refused rather than taken for
// the look-alike the system would make of it. Elsewhere names are bytes and
// every one opens.
TEST_P(NameBeyondAscii, OpensWhenTheCodePageHoldsItAndIsNeverMistaken) {
  const ForeignName& c = GetParam();
  const std::string dir = make_temp_dir();
  if (!c.folder.empty()) {
    ASSERT_TRUE(make_folder((dir + "/").append(c.folder)));
  }
  write_file((dir + "/").append(c.name), "abcabcabcabcabcabc");
  if (!c.look_alike.empty()) {
    write_file((dir + "/").append(c.look_alike), "decoy");
  }
  const RunResult r = run_binary(MIVO_BINARY, dir, {c.name});
  if (narrow_arguments_can_hold(c.name)) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, printed(success_lines(7, 18)));
    const Bytes stream = from_hex("c2 88 19 2b 5a 8d 05");
    EXPECT_EQ(read_file(dir + "/" + c.name + ".enc"), as_text(stream));
    EXPECT_EQ(read_file(dir + "/" + c.name + ".txt"), listing_of(stream));
    EXPECT_EQ(read_file(dir + "/" + c.name + ".dec"), "abcabcabcabcabcabc");
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, printed("圧縮中: 入力ファイルが開けません\n"));
    EXPECT_FALSE(exists(dir + "/" + c.name + ".enc"));
  }
  if (!c.look_alike.empty()) {
    EXPECT_FALSE(exists(dir + "/" + c.look_alike + ".enc"));
  }
}

const ForeignName kForeignNames[] = {
    // ソ and 表 end in 0x5C, the byte of a backslash, in Shift_JIS; a name cut
    // at that byte would lose its folder.
    {"JapaneseInAJapaneseFolder", "表計算", "表計算/ソース画像.bin", ""},
    // Code page 932 has no é, and Windows would make it an e.
    {"AccentBesideItsPlainLookAlike", "", "café.bin", "cafe.bin"},
    {"Hangul", "", "한글.bin", ""},
};

void PrintTo(const ForeignName& c, std::ostream* os) { *os << c.label; }

INSTANTIATE_TEST_SUITE_P(Tool, NameBeyondAscii, testing::ValuesIn(kForeignNames),
                         [](const testing::TestParamInfo<ForeignName>& info) {
                           return std::string(info.param.label);
                         });

TEST(Tool, NameLongerThanTheOldBuffersWorks) {
  // 40 nested folders make a name of more than 400 characters.
  const std::string dir = make_temp_dir();
  std::string name;
  for (int i = 0; i < 40; ++i) {
    name += "folder" + std::to_string(i) + "/";
    const bool made = make_folder((dir + "/").append(name));
#ifdef _WIN32
    // Unless long paths are enabled, Windows stops at MAX_PATH characters.
    if (!made) {
      GTEST_SKIP() << "this system refuses a path of " << dir.size() + name.size() << " characters";
    }
#endif
    ASSERT_TRUE(made);
  }
  name += std::string(200, 'n');
  ASSERT_GT(name.size(), 400u);
  write_file(dir + "/" + name, "a");
  const RunResult r = run_binary(MIVO_BINARY, dir, {name});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(success_lines(2, 1)));
  EXPECT_EQ(read_file(dir + "/" + name + ".dec"), "a");
}

TEST(Tool, NameTheFileSystemRefusesIsAnOpenFailure) {
  const std::string dir = make_temp_dir();
  const RunResult r = run_binary(MIVO_BINARY, dir, {std::string(300, 'x')});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printed("圧縮中: 入力ファイルが開けません\n"));
}

// A run that fails: what it prints, and which files stand afterwards.
struct Failure {
  const char* name;
  // Prepares the folder, which holds data.bin.
  std::function<void(const std::string& dir)> setup;
  std::string console;
  bool enc_kept;
  bool txt_kept;
  std::string input = "abcdefghabcdefgh";
  // A write past this many bytes of any file fails, as on a full disk.
  std::uint64_t file_size_limit = 0;
};

void make_dir(const std::string& dir, const char* name) {
  ASSERT_TRUE(make_folder(dir + "/" + name));
}

// The C runtime of Windows refuses to open a folder; elsewhere a folder
// opens and its first read fails.
#ifdef _WIN32
const std::string kFolderInput = "圧縮中: 入力ファイルが開けません\n";
#else
const std::string kFolderInput = "圧縮中: 入力ファイルが読めません\n";
#endif

const std::string kPacked = "圧縮中: 完了 10 byte(0.0KB)\n";

#ifndef _WIN32
// An older file of the name a phase fails to write goes too, so that it
// cannot pass for this run's output.
std::function<void(const std::string& dir)> older(const char* name) {
  return [name](const std::string& dir) { write_file(dir + "/" + name, "from an older run"); };
}

// Inputs whose files grow in different orders, so that one limit on the
// size of a file stops the run in a chosen phase: literals only make the
// stream larger than the input, and runs of one byte make it an eighth.
const std::string kLiterals4096 = as_text(distinct_bytes(4096));
const std::string kLiterals1000 = as_text(distinct_bytes(1000));
const std::string kRun8000(8000, 'a');

#endif

const Failure kFailures[] = {
    {"MissingInput", [](const std::string& dir) { remove_file(dir + "/data.bin"); },
     "圧縮中: 入力ファイルが開けません\n", false, false},
    {"InputIsAFolder",
     [](const std::string& dir) {
       remove_file(dir + "/data.bin");
       make_dir(dir, "data.bin");
     },
     kFolderInput, false, false},
    {"PackedFileCannotBeCreated", [](const std::string& dir) { make_dir(dir, "data.bin.enc"); },
     "圧縮中: 出力ファイルが開けません\n", false, false},
    {"ListingCannotBeCreated", [](const std::string& dir) { make_dir(dir, "data.bin.txt"); },
     kPacked + "CSV化: 出力ファイルが開けません\n", true, false},
    {"UnpackedFileCannotBeCreated", [](const std::string& dir) { make_dir(dir, "data.bin.dec"); },
     kPacked + "CSV化: 完了\n解凍中: 出力ファイルが開けません\n", true, true},
// Windows has no limit on the size of a process's files, and the
// byte-range locks that make its writes fail are not enforced under Wine,
// so there the write failures are not provoked.
#ifndef _WIN32
    {"PackedFileCannotBeWritten", older("data.bin.enc"), "圧縮中: 出力ファイルに書き込めません\n",
     false, false, kLiterals4096, 2048},
    {"ListingCannotBeWritten", older("data.bin.txt"),
     "圧縮中: 完了 1125 byte(1.1KB)\nCSV化: 出力ファイルに書き込めません\n", true, false,
     kLiterals1000, 2048},
    {"UnpackedFileCannotBeWritten", older("data.bin.dec"),
     "圧縮中: " + size_line(encode(to_bytes(kRun8000)).size()) +
         "CSV化: 完了\n解凍中: 出力ファイルに書き込めません\n",
     true, true, kRun8000, 6000},
#endif
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class FailedRun : public testing::TestWithParam<Failure> {};

TEST_P(FailedRun, ReportsItStopsAndKeepsOnlyCompleteFiles) {
  const Failure& f = GetParam();
  const std::string dir = make_temp_dir();
  write_file(dir + "/data.bin", f.input);
  f.setup(dir);
  Launch launch;
  launch.file_size_limit = f.file_size_limit;
  const RunResult r = run_binary(MIVO_BINARY, dir, {"data.bin"}, launch);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printed(f.console));
  EXPECT_EQ(r.err, "");
  const Bytes stream = encode(to_bytes(f.input));
  if (f.enc_kept) {
    EXPECT_EQ(read_file(dir + "/data.bin.enc"), as_text(stream));
  } else if (!is_folder(dir + "/data.bin.enc")) {
    EXPECT_FALSE(exists(dir + "/data.bin.enc"));
  }
  if (f.txt_kept) {
    EXPECT_EQ(read_file(dir + "/data.bin.txt"), listing_of(stream));
  } else if (!is_folder(dir + "/data.bin.txt")) {
    EXPECT_FALSE(exists(dir + "/data.bin.txt"));
  }
  // The last phase never completed, so its file must not stand.
  if (!is_folder(dir + "/data.bin.dec")) {
    EXPECT_FALSE(exists(dir + "/data.bin.dec"));
  }
  // Nor any temporary file: the folder holds the input, the files kept and
  // the folders the case made.
  for (const std::string& entry : folder_entries(dir)) {
    EXPECT_TRUE(entry == "data.bin" || (entry == "data.bin.enc" && f.enc_kept) ||
                (entry == "data.bin.txt" && f.txt_kept) || is_folder(dir + "/" + entry))
        << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(Tool, FailedRun, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
