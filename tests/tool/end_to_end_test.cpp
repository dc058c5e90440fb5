// SPDX-License-Identifier: MIT
// Runs the built tool in a fresh folder per case and checks every byte it
// prints and writes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "console.h"
#include "drive.h"
#include "encoder.h"
#include "expected_output.h"
#include "inplace.h"
#include "report.h"
#include "run_binary.h"

namespace {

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
  const Bytes stream = encode(to_bytes(c.input));
  // A stream larger than its input is said on standard error.
  EXPECT_EQ(r.err,
            text_mode(stream.size() > c.input.size()
                          ? grew("data.bin", percent_more(stream.size(), c.input.size()).c_str())
                          : ""));
  if (c.stream != nullptr) {
    EXPECT_EQ(to_hex(stream), c.stream);
  }
  EXPECT_EQ(read_file(dir + "/data.bin.enc"), as_text(stream));
  EXPECT_EQ(read_file(dir + "/data.bin.txt"),
            c.listing != nullptr ? text_mode(c.listing) : listing_of(stream));
  EXPECT_EQ(read_file(dir + "/data.bin.dec"), c.input);
}

// Lines of a font's description, at least `size` bytes of them.
std::string sample_text(std::size_t size = 70000) {
  std::string s;
  for (int i = 0; s.size() < size; ++i) {
    s += "glyph " + std::to_string(i % 97) + " of the font, row " + std::to_string(i % 13) + "\n";
  }
  return s;
}

// Many blocks of every file the tool reads and writes.
std::string large_sample() { return sample_text(400000); }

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
    {"TextOfManyBlocks", large_sample(),
     success_lines(encode(to_bytes(large_sample())).size(), large_sample().size()), nullptr,
     nullptr},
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
  Launch launch;
  launch.env = {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
  const RunResult r = run_binary(MIVO_BINARY, dir, {"data.bin"}, launch);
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
  // The file that the line on standard error names.
  const char* failed_file = "data.bin";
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

// The lines of a file that holds "abc".
const std::string kAbc = success_lines(4, 3);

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
// The same for inputs of many blocks: the stream is 450000 bytes and the
// listing 2.3 MB.
const std::string kLiterals400k = as_text(distinct_bytes(400000));
const std::string kRun400k(400000, 'a');

#endif

// The lines of a large input that packs and lists.
std::string packed_and_listed(const std::string& input) {
  return "圧縮中: " + size_line(encode(to_bytes(input)).size()) + "CSV化: 完了\n";
}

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
     "圧縮中: 出力ファイルが開けません\n", false, false, "abcdefghabcdefgh", 0, "data.bin.enc"},
    {"ListingCannotBeCreated", [](const std::string& dir) { make_dir(dir, "data.bin.txt"); },
     kPacked + "CSV化: 出力ファイルが開けません\n", true, false, "abcdefghabcdefgh", 0,
     "data.bin.txt"},
    {"UnpackedFileCannotBeCreated", [](const std::string& dir) { make_dir(dir, "data.bin.dec"); },
     kPacked + "CSV化: 完了\n解凍中: 出力ファイルが開けません\n", true, true, "abcdefghabcdefgh", 0,
     "data.bin.dec"},
// Windows has no limit on the size of a process's files, and the
// byte-range locks that make its writes fail are not enforced under Wine,
// so there the write failures are not provoked.
#ifndef _WIN32
    {"PackedFileCannotBeWritten", older("data.bin.enc"), "圧縮中: 出力ファイルに書き込めません\n",
     false, false, kLiterals4096, 2048, "data.bin.enc"},
    {"ListingCannotBeWritten", older("data.bin.txt"),
     "圧縮中: 完了 1125 byte(1.1KB)\nCSV化: 出力ファイルに書き込めません\n", true, false,
     kLiterals1000, 2048, "data.bin.txt"},
    {"UnpackedFileCannotBeWritten", older("data.bin.dec"),
     "圧縮中: " + size_line(encode(to_bytes(kRun8000)).size()) +
         "CSV化: 完了\n解凍中: 出力ファイルに書き込めません\n",
     true, true, kRun8000, 6000, "data.bin.dec"},
    {"LargePackedFileCannotBeWritten", older("data.bin.enc"),
     "圧縮中: 出力ファイルに書き込めません\n", false, false, kLiterals400k, 300000, "data.bin.enc"},
    {"LargeListingCannotBeWritten", older("data.bin.txt"),
     "圧縮中: " + size_line(450000) + "CSV化: 出力ファイルに書き込めません\n", true, false,
     kLiterals400k, 1000000, "data.bin.txt"},
    {"LargeUnpackedFileCannotBeWritten", older("data.bin.dec"),
     packed_and_listed(kRun400k) + "解凍中: 出力ファイルに書き込めません\n", true, true, kRun400k,
     300000, "data.bin.dec"},
#endif
    {"LargeUnpackedFileCannotBeCreated",
     [](const std::string& dir) { make_dir(dir, "data.bin.dec"); },
     packed_and_listed(large_sample()) + "解凍中: 出力ファイルが開けません\n", true, true,
     large_sample(), 0, "data.bin.dec"},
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
  // Beside it, one line on standard error names the file and the system's
  // reason; a stream larger than its input adds a warning before it.
  const std::string named = "mivo: " + std::string(f.failed_file) + ": ";
  const std::size_t at = r.err.find(named);
  ASSERT_NE(at, std::string::npos) << r.err;
  const std::string reason = r.err.substr(at + named.size());
  EXPECT_GT(reason.size(), 1u) << r.err;
  EXPECT_EQ(reason.find('\n'), reason.size() - 1) << r.err;
  EXPECT_EQ(reason.find("warning"), std::string::npos) << r.err;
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
                (entry == "data.bin.txt" && f.txt_kept) || is_folder((dir + "/").append(entry)))
        << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(Tool, FailedRun, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure>& info) {
                           return std::string(info.param.name);
                         });

#ifndef _WIN32
// The older files of a name stay while the older stream they were made
// from does, and go once a new NAME.enc stands: then none of them can pass
// for a file made from it, whichever later phase fails.
TEST(Tool, OlderFilesGoOnceANewStreamStands) {
  struct Case {
    const char* what;
    std::string input;
    std::uint64_t file_size_limit;
    std::vector<std::string> kept;
  };
  const std::vector<std::string> earlier{"data.bin.txt", "data.bin.dec", "data.bin.h"};
  const Case cases[] = {
      {"the compression fails", kLiterals400k, 300000, earlier},
      {"the listing fails", kLiterals1000, 2048, {}},
      {"the listing of a large input fails", kLiterals400k, 1000000, {}},
      {"the decompression fails", kRun8000, 6000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = make_temp_dir();
    write_file(dir + "/data.bin", c.input);
    for (const std::string& name : earlier) {
      write_file((dir + "/").append(name), "from an older run");
    }
    Launch launch;
    launch.file_size_limit = c.file_size_limit;
    EXPECT_EQ(run_binary(MIVO_BINARY, dir, {"--header", "data.bin"}, launch).status, 1);
    for (const std::string& name : earlier) {
      const std::optional<std::string> now = read_file((dir + "/").append(name));
      const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
      EXPECT_EQ(now == "from an older run", kept) << name;
    }
  }
}
#endif

// A run given options and names: what it prints and which inputs it packs.
struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  // Whether `console` is only the start of what is printed (the help).
  bool console_is_a_prefix;
  std::string console;
  // Files in the folder before the run, each holding "abc"; those listed
  // in `packed` must have been packed, every other must be untouched.
  std::vector<std::string> files;
  std::vector<std::string> packed;
  // What it writes to standard error.
  std::string err{};
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

const std::string kUsage = "mivo.exe ファイル名[Enter]\n";
const std::string kMissing = "圧縮中: 入力ファイルが開けません\n";
const std::string kNoSuchFile = "mivo: missing.bin: No such file or directory\n";

// The warning for a file of "abc", whose stream is 4 bytes.
std::string kAbcGrew(const std::string& name) { return grew(name, "33.3"); }

const CommandCase kCommands[] = {
    {"HelpPrintsUsageAndOptions", {"--help"}, 0, true, synopsis_lines(), {}, {}},
    {"ShortHelpIsHelp", {"-h"}, 0, true, synopsis_lines(), {}, {}},
    {"HelpBeforeNamesPacksNothing", {"--help", "a.bin"}, 0, true, synopsis_lines(), {"a.bin"}, {}},
    {"HelpAfterANamePacksNothing", {"a.bin", "-h"}, 0, true, synopsis_lines(), {"a.bin"}, {}},
    {"VersionPrintsTheProjectVersion",
     {"a.bin", "--version"},
     0,
     false,
     "mivo " MIVO_VERSION "\n",
     {"a.bin"},
     {}},
    {"OptionsAloneGiveTheUsageLine", {"--best", "-q"}, 1, false, kUsage, {}, {}},
    {"DoubleDashAloneGivesTheUsageLine", {"--"}, 1, false, kUsage, {}, {}},
    {"UnknownOptionIsRefusedAndPacksNothing",
     {"a.bin", "--bogus"},
     1,
     false,
     refused("mivo: unknown option '--bogus'\n"),
     {"a.bin"},
     {}},
    {"UnknownShortOptionIsRefused",
     {"-x", "a.bin"},
     1,
     false,
     refused("mivo: unknown option '-x'\n"),
     {"a.bin", "-x"},
     {}},
    {"AnErrorWinsOverHelp",
     {"--help", "--bestest"},
     1,
     false,
     refused("mivo: unknown option '--bestest'\n"),
     {},
     {}},
    {"DashAloneIsAName", {"-"}, 0, false, kAbc, {"-"}, {"-"}, kAbcGrew("-")},
    {"DoubleDashMakesAnOptionAName",
     {"--", "--help"},
     0,
     false,
     kAbc,
     {"--help"},
     {"--help"},
     kAbcGrew("--help")},
    {"SeveralNamesAreEachPackedAfterTheirNameLine",
     {"a.bin", "--", "-b", "c d.bin"},
     0,
     false,
     name_line("a.bin") + kAbc + name_line("-b") + kAbc + name_line("c d.bin") + kAbc,
     {"a.bin", "-b", "c d.bin"},
     {"a.bin", "-b", "c d.bin"},
     kAbcGrew("a.bin") + kAbcGrew("-b") + kAbcGrew("c d.bin")},
    {"AMissingFileDoesNotStopTheOthers",
     {"a.bin", "missing.bin", "c.bin"},
     1,
     false,
     name_line("a.bin") + kAbc + name_line("missing.bin") + kMissing + name_line("c.bin") + kAbc,
     {"a.bin", "c.bin"},
     {"a.bin", "c.bin"},
     kAbcGrew("a.bin") + kNoSuchFile + kAbcGrew("c.bin")},
    {"ANameGivenTwiceIsPackedTwice",
     {"a.bin", "a.bin"},
     0,
     false,
     name_line("a.bin") + kAbc + name_line("a.bin") + kAbc,
     {"a.bin"},
     {"a.bin"},
     kAbcGrew("a.bin") + kAbcGrew("a.bin")},
    {"ANameForTheArrayOfSeveralNamesIsRefused",
     {"--name=logo", "a.bin", "c.bin"},
     1,
     false,
     refused("mivo: --name names the array of one NAME\n"),
     {"a.bin", "c.bin"},
     {}},
    {"AnArrayNameThatIsNoIdentifierIsRefused",
     {"a.bin", "--name", "9lives"},
     1,
     false,
     refused("mivo: '9lives' cannot name the array: it is no C identifier\n"),
     {"a.bin"},
     {}},
    {"AnArrayNameThatIsAKeywordIsRefused",
     {"--name=int", "a.bin"},
     1,
     false,
     refused("mivo: 'int' cannot name the array: it is a keyword of C or C++\n"),
     {"a.bin"},
     {}},
    {"AnArrayNameOfTheStandardHeadersIsRefused",
     {"--name=sin", "a.bin"},
     1,
     false,
     refused("mivo: 'sin' cannot name the array: the standard C headers or a compiler define it\n"),
     {"a.bin"},
     {}},
    {"AReservedArrayNameIsRefused",
     {"--name=__LINE__", "a.bin"},
     1,
     false,
     refused("mivo: '__LINE__' cannot name the array: C and C++ reserve it for the compiler and "
             "its library\n"),
     {"a.bin"},
     {}},
    {"NameWithoutAnIdentifierIsRefused",
     {"a.bin", "--name"},
     1,
     false,
     refused("mivo: --name needs an identifier\n"),
     {"a.bin"},
     {}},
    {"PictureOptionsWithoutImageAreRefused",
     {"--dither", "a.bin"},
     1,
     false,
     refused("mivo: --threshold, --invert, --dither and --preview need --image=LAYOUT\n"),
     {"a.bin"},
     {}},
    {"AnUnknownLayoutIsRefused",
     {"--image=mono", "a.bin"},
     1,
     false,
     refused("mivo: unknown layout 'mono': mono-rows, mono-xbm, mono-pages, gray4, rgb565, "
             "rgb565be or rgb332\n"),
     {"a.bin"},
     {}},
    {"ImageWithoutALayoutIsRefused",
     {"a.bin", "--image"},
     1,
     false,
     refused("mivo: --image needs a layout\n"),
     {"a.bin"},
     {}},
    {"AThresholdOutOfRangeIsRefused",
     {"--image=mono-rows", "--threshold=256", "a.bin"},
     1,
     false,
     refused("mivo: --threshold takes a number from 0 to 255, not '256'\n"),
     {"a.bin"},
     {}},
    {"AThresholdForAColourLayoutIsRefused",
     {"--image", "rgb565", "--threshold", "9", "a.bin"},
     1,
     false,
     refused("mivo: --threshold needs a mono layout, not rgb565\n"),
     {"a.bin"},
     {}},
    {"DitherForAColourLayoutIsRefused",
     {"--image=rgb332", "--dither", "a.bin"},
     1,
     false,
     refused("mivo: --dither needs a mono layout or gray4, not rgb332\n"),
     {"a.bin"},
     {}},
    {"QuietPrintsNothingWhenAllIsPacked",
     {"a.bin", "-q", "c.bin"},
     0,
     false,
     "",
     {"a.bin", "c.bin"},
     {"a.bin", "c.bin"}},
    {"QuietPrintsTheLineOfAFailure",
     {"--quiet", "missing.bin"},
     1,
     false,
     kMissing,
     {},
     {},
     kNoSuchFile},
    {"QuietNamesTheFileThatFails",
     {"-q", "a.bin", "missing.bin", "c.bin"},
     1,
     false,
     name_line("missing.bin") + kMissing,
     {"a.bin", "c.bin"},
     {"a.bin", "c.bin"},
     kNoSuchFile},
};

class CommandLineRun : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineRun, PrintsItsLinesAndPacksOnlyTheNames) {
  const CommandCase& c = GetParam();
  const std::string dir = make_temp_dir();
  for (const std::string& f : c.files) {
    write_file((dir + "/").append(f), "abc");
  }
  const RunResult r = run_binary(MIVO_BINARY, dir, c.args);
  EXPECT_EQ(r.status, c.status);
  if (c.console_is_a_prefix) {
    EXPECT_EQ(r.out.substr(0, printed(c.console).size()), printed(c.console)) << r.out;
  } else {
    EXPECT_EQ(r.out, printed(c.console));
  }
  EXPECT_EQ(r.err, text_mode(c.err));
  std::vector<std::string> expected = c.files;
  for (const std::string& f : c.packed) {
    const std::string packed = (dir + "/").append(f);
    EXPECT_EQ(read_file(packed + ".enc"), as_text(encode(to_bytes("abc")))) << f;
    EXPECT_EQ(read_file(packed + ".dec"), "abc") << f;
    for (const char* suffix : {".enc", ".txt", ".dec"}) {
      expected.push_back(f + suffix);
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_entries(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Tool, CommandLineRun, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Tool, HelpNamesEveryOption) {
  const RunResult r = run_binary(MIVO_BINARY, make_temp_dir(), {"--help"});
  for (const char* option :
       {"--best ", "--header ", "--name=IDENT ", "-d, --decode ", "-f, --force ",
        "-O DIR, --output-dir=DIR", "-q, --quiet ", "-h, --help ", "--version ", "--image=LAYOUT ",
        "--threshold=N ", "--invert ", "--dither ", "--preview ", "-- ",
        "==> NAME <==", "mivo: FILE: REASON"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

TEST(Tool, VersionIsThreeNumbers) {
  const std::string version = MIVO_VERSION;
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

TEST(Tool, AFileFailingInALaterPhaseDoesNotStopTheOthers) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/a.bin", "abc");
  write_file(dir + "/b.bin", "abc");
  ASSERT_TRUE(make_folder(dir + "/a.bin.txt"));
  const RunResult r = run_binary(MIVO_BINARY, dir, {"a.bin", "b.bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printed(name_line("a.bin") + "圧縮中: " + size_line(4) +
                           "CSV化: 出力ファイルが開けません\n" + name_line("b.bin") + kAbc));
  EXPECT_TRUE(exists(dir + "/a.bin.enc"));
  EXPECT_FALSE(exists(dir + "/a.bin.dec"));
  EXPECT_EQ(read_file(dir + "/b.bin.dec"), "abc");

  // Quiet, the one failing line and the name it belongs to.
  const RunResult quiet = run_binary(MIVO_BINARY, dir, {"-q", "a.bin", "b.bin"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, printed(name_line("a.bin") + "CSV化: 出力ファイルが開けません\n"));
  EXPECT_EQ(read_file(dir + "/b.bin.dec"), "abc");
}

// A later name may name an output of an earlier one, which is written only
// in that name's turn, over an older file of that name and size. Each name
// must pack what stands under its name when its turn comes.
TEST(Tool, ANameThatAnEarlierNameWritesIsPackedAsThatNameWroteIt) {
  const std::string dir = make_temp_dir();
  const Bytes input = to_bytes("glyph 0x1f glyph 0x1f glyph 0x2e of the font");
  const Bytes stream = encode(input);
  const Bytes twice = encode(stream);
  write_file(dir + "/a.bin", as_text(input));
  write_file(dir + "/a.bin.enc", std::string(stream.size(), 'x'));
  write_file(dir + "/a.bin.enc.enc", std::string(twice.size(), 'y'));
  write_file(dir + "/a.bin.dec", std::string(input.size(), 'z'));
  const RunResult r =
      run_binary(MIVO_BINARY, dir, {"a.bin", "a.bin.enc", "a.bin.enc.enc", "a.bin.dec"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            printed(name_line("a.bin") + success_lines(stream.size(), input.size()) +
                    name_line("a.bin.enc") + success_lines(twice.size(), stream.size()) +
                    name_line("a.bin.enc.enc") + success_lines(encode(twice).size(), twice.size()) +
                    name_line("a.bin.dec") + success_lines(stream.size(), input.size())));
  EXPECT_EQ(read_file(dir + "/a.bin.enc"), as_text(stream));
  EXPECT_EQ(read_file(dir + "/a.bin.enc.enc"), as_text(twice));
  EXPECT_EQ(read_file(dir + "/a.bin.enc.enc.enc"), as_text(encode(twice)));
  EXPECT_EQ(read_file(dir + "/a.bin.enc.enc.dec"), as_text(twice));
  EXPECT_EQ(read_file(dir + "/a.bin.dec.enc"), as_text(stream));
  EXPECT_EQ(read_file(dir + "/a.bin.dec.txt"), listing_of(stream));
  EXPECT_EQ(read_file(dir + "/a.bin.dec.dec"), as_text(input));
}

#ifndef _WIN32
// A pipe among the names is read in its turn: a writer waiting at it hands
// its bytes to that turn, and the names before it pack meanwhile.
TEST(Tool, APipeAmongTheNamesIsOpenedOnlyInItsTurn) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/a.bin", "abc");
  write_file(dir + "/c.bin", "abc");
  const std::string pipe = dir + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string payload = "abcabcabc, glyph 0x1f";
  std::atomic<bool> wrote{false};
  std::thread writer([&pipe, &payload, &wrote] {
    // A reader that leaves would end the test with SIGPIPE.
    sigset_t broken;
    sigemptyset(&broken);
    sigaddset(&broken, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken, nullptr);
    const int fd = open(pipe.c_str(), O_WRONLY);
    if (fd >= 0) {
      wrote = write(fd, payload.data(), payload.size()) == ssize_t(payload.size());
      close(fd);
    }
  });
  // A run that lost the writer would wait at the pipe for ever: CTest's
  // time limit for these tests ends it, and no clock of this test could
  // tell such a run from a slow one.
  const RunResult r = run_binary(MIVO_BINARY, dir, {"a.bin", "pipe", "c.bin"});
  // A writer still waiting for a reader is let go.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (reader >= 0) {
    close(reader);
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(wrote);
  const Bytes stream = encode(to_bytes(payload));
  EXPECT_EQ(r.out,
            printed(name_line("a.bin") + kAbc + name_line("pipe") +
                    success_lines(stream.size(), payload.size()) + name_line("c.bin") + kAbc));
  EXPECT_EQ(read_file(pipe + ".enc"), as_text(stream));
  EXPECT_EQ(read_file(pipe + ".dec"), payload);
}
#endif

#ifndef _WIN32
// A stream through a pipe is decoded as it comes: what a listing starts
// with is looked for only in a plain file, since bytes read from a pipe
// to look would be lost to the decoding. Even a listing's text, under a
// listing's name, is decoded then.
TEST(Tool, AStreamThroughAPipeIsDecodedWithoutALookFirst) {
  const std::string dir = make_temp_dir();
  const std::string pipe = dir + "/s.txt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string listing = listing_of(encode(to_bytes("abcabc")));
  std::atomic<bool> wrote{false};
  std::thread writer([&pipe, &listing, &wrote] {
    // A reader that leaves would end the test with SIGPIPE.
    sigset_t broken;
    sigemptyset(&broken);
    sigaddset(&broken, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken, nullptr);
    const int fd = open(pipe.c_str(), O_WRONLY);
    if (fd >= 0) {
      wrote = write(fd, listing.data(), listing.size()) == ssize_t(listing.size());
      close(fd);
    }
  });
  // A run that read the pipe twice would wait at it for ever: CTest's time
  // limit ends it.
  const RunResult r = run_binary(MIVO_BINARY, dir, {"-d", "s.txt"});
  // A writer still waiting for a reader is let go.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (reader >= 0) {
    close(reader);
  }
  EXPECT_TRUE(wrote);
  const Bytes decoded = decode(to_bytes(listing));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed("解凍中: " + size_line(decoded.size())));
  EXPECT_EQ(read_file(pipe + ".dec"), as_text(decoded));
}
#endif

// Inputs where matches that run into the bytes they repeat save codes,
// and where they do not.
struct BestCase {
  const char* name;
  std::string input;
  bool smaller;
  // `mivo data.bin --best` rather than `mivo --best data.bin`.
  bool option_last = false;
};

void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

const BestCase kBestCases[] = {
    {"Splash", read_file(MIVO_SPLASH).value_or(""), true},
    {"SplashWithTheOptionAfterTheName", read_file(MIVO_SPLASH).value_or(""), true, true},
    {"LongRuns", std::string(1000, 'z') + "abababababababab", true},
    {"NoRuns", as_text(distinct_bytes(300)), false},
    {"Empty", "", false},
};

class BestRun : public testing::TestWithParam<BestCase> {};

TEST_P(BestRun, WritesTheBestEncoderStreamWhichDecodesAndIsNoLarger) {
  const BestCase& c = GetParam();
  const std::string dir = make_temp_dir();
  write_file(dir + "/data.bin", c.input);
  const RunResult r = run_binary(MIVO_BINARY, dir,
                                 c.option_last ? std::vector<std::string>{"data.bin", "--best"}
                                               : std::vector<std::string>{"--best", "data.bin"});
  const Bytes stream = run_step(mivo_encode_step_best, to_bytes(c.input), whole()).output;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(success_lines(stream.size(), c.input.size())));
  EXPECT_EQ(read_file(dir + "/data.bin.enc"), as_text(stream));
  EXPECT_EQ(read_file(dir + "/data.bin.txt"), listing_of(stream));
  EXPECT_EQ(read_file(dir + "/data.bin.dec"), c.input);
  EXPECT_EQ(as_text(decode(stream)), c.input);
  const std::size_t plain = encode(to_bytes(c.input)).size();
  if (c.smaller) {
    EXPECT_LT(stream.size(), plain);
  } else {
    EXPECT_EQ(stream.size(), plain);
  }
}

INSTANTIATE_TEST_SUITE_P(Tool, BestRun, testing::ValuesIn(kBestCases),
                         [](const testing::TestParamInfo<BestCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Tool, BestAppliesToEveryName) {
  const std::string dir = make_temp_dir();
  const std::string run(300, 'z');
  write_file(dir + "/a.bin", run);
  write_file(dir + "/b.bin", run);
  const RunResult r = run_binary(MIVO_BINARY, dir, {"--best", "a.bin", "b.bin"});
  const Bytes stream = run_step(mivo_encode_step_best, to_bytes(run), whole()).output;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir + "/a.bin.enc"), as_text(stream));
  EXPECT_EQ(read_file(dir + "/b.bin.enc"), as_text(stream));
}

// NAME.enc is then as long as a file name may be, so no temporary name
// made by adding to it would fit.
TEST(Tool, LongestNameWhoseOutputsFitIsPacked) {
  const std::string dir = make_temp_dir();
  const std::string name(251, 'n');
  write_file(dir + "/" + name, "abc");
#ifdef _WIN32
  if (!exists(dir + "/" + name)) {
    GTEST_SKIP() << "this system refuses a path of " << dir.size() + 256 << " characters";
  }
#endif
  const RunResult r = run_binary(MIVO_BINARY, dir, {name});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(kAbc));
  EXPECT_EQ(read_file(dir + "/" + name + ".dec"), "abc");
  EXPECT_EQ(folder_entries(dir).size(), 4u);
}

// The header comes beside the three files, which stay as they are, and
// the lines too; its array is named after the file or as chosen.
TEST(Tool, HeaderComesBesideTheThreeFilesAndNamesItsArray) {
  const struct {
    std::vector<std::string> args;
    const char* array;
  } cases[] = {
      {{"--header", "my logo.bmp"}, "my_logo_bmp"},
      {{"my logo.bmp", "--name=logo"}, "logo"},
      {{"--name", "logo", "my logo.bmp"}, "logo"},
  };
  const std::string input = "abcabcabcabcabcabc";
  const Bytes stream = encode(to_bytes(input));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array);
    const std::string dir = make_temp_dir();
    write_file(dir + "/my logo.bmp", input);
    const RunResult r = run_binary(MIVO_BINARY, dir, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, printed(success_lines(stream.size(), input.size())));
    EXPECT_EQ(read_file(dir + "/my logo.bmp.enc"), as_text(stream));
    EXPECT_EQ(read_file(dir + "/my logo.bmp.txt"), listing_of(stream));
    EXPECT_EQ(read_file(dir + "/my logo.bmp.dec"), input);
    const std::string header = read_file(dir + "/my logo.bmp.h").value_or("");
    const std::string array = c.array;
    for (const std::string& line :
         {"#define " + array + "_SIZE " + std::to_string(stream.size()) + "u",
          "#define " + array + "_DECODED_SIZE " + std::to_string(input.size()) + "u",
          "#define " + array + "_INPLACE_MARGIN " +
              std::to_string(inplace_margin(stream.data(), stream.size(), input.size())) + "u",
          "static const unsigned char " + array + "[" + std::to_string(stream.size()) + "]"}) {
      EXPECT_NE(header.find(line), std::string::npos) << line << " not in\n" << header;
    }
    // The entries are the listing's, its first line aside.
    const std::string listing = listing_of(stream);
    EXPECT_NE(header.find(listing.substr(listing.find('\n') + 1)), std::string::npos) << header;
  }
}

// The header is part of the listing phase: a header that cannot be created
// or written fails the phase, which then leaves neither file.
TEST(Tool, AHeaderThatFailsFailsTheListing) {
  const std::string listing_failed = "CSV化: 出力ファイルが開けません\n";
  const std::string dir = make_temp_dir();
  write_file(dir + "/data.bin", "abc");
  ASSERT_TRUE(make_folder(dir + "/data.bin.h"));
  const RunResult r = run_binary(MIVO_BINARY, dir, {"--header", "data.bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printed("圧縮中: " + size_line(4) + listing_failed));
  EXPECT_EQ(folder_entries(dir),
            (std::vector<std::string>{"data.bin", "data.bin.enc", "data.bin.h"}));
#ifndef _WIN32
  // Written up to a limit that the listing stays under and the header
  // does not.
  const std::string input = as_text(distinct_bytes(455));
  const std::string full = make_temp_dir();
  write_file(full + "/data.bin", input);
  Launch launch;
  launch.file_size_limit = 2700;
  const RunResult w = run_binary(MIVO_BINARY, full, {"--header", "data.bin"}, launch);
  EXPECT_EQ(w.status, 1);
  EXPECT_EQ(w.out, printed("圧縮中: " + size_line(512) + "CSV化: 出力ファイルに書き込めません\n"));
  EXPECT_EQ(folder_entries(full), (std::vector<std::string>{"data.bin", "data.bin.enc"}));
#endif
}

}  // namespace
