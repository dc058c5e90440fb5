// SPDX-License-Identifier: MIT
// The everyday options as a user meets them: decoding a stream (-d, -f),
// an output folder (-O), and what standard error says, each with -q, "--"
// and the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "drive.h"
#include "encoder.h"
#include "expected_output.h"
#include "header.h"
#include "run_binary.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A folder among Files: its name ends with '/'.
const std::string kFolder = "/";

// The expected stream comes from the linked encoder, so the table checks that the tool writes what
// encode returns and pins no bytes of its own. The constants below and the tables built from them
// read this string while they are initialised. That works because objects of one source file are
// initialised in the order they are defined, so keep it above them.
const std::string kAbcStream = as_text(encode(to_bytes("abc")));
const std::string kAbcListing = listing_of(encode(to_bytes("abc")));
// Growth in percent as the warning prints it: "abc" is 3 bytes and its stream 4, so (4 - 3) / 3
// gives 33.3. An encoder that packed "abc" to another size would change this, the 4 in kAbcHeader
// and the success_lines(4, 3) rows.
const std::string kAbcGrew = "33.3";
// The pointer comes from a temporary that lives until the whole initialiser is done, so it stays
// valid through both calls. The 4 must equal that stream's length.
const std::string kAbcHeader =
    text_mode(header_text({"a_bin", 3, {}, {}}, encode(to_bytes("abc")).data(), 4));

// The three files that packing "abc" makes from `base`.
Files packed_abc(const std::string& base) {
  // The .dec file holds the unpacked bytes again, so it equals the input.
  return {{base + ".dec", "abc"}, {base + ".enc", kAbcStream}, {base + ".txt", kAbcListing}};
}

// The size here is that of the decoded output, 3 for "abc", not that of the stream.
const std::string kDecoded = "解凍中: " + size_line(3);
// Goes to standard output even with -q; the reason for the failure goes to standard error, as
// exists_line gives it.
const std::string kExists = "解凍中: 出力ファイルが開けません\n";

// Takes the name of the output and not of the stream: decoding x.enc beside an existing x
// complains about "x".
std::string exists_line(const std::string& name) {
  return "mivo: " + name + ": a file of that name exists (-f replaces it)\n";
}

// One run of the tool in a fresh folder. The rows of kRuns fill the fields by position, so a new
// field or another order means changing every row.
struct OptionRun {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;
  // Created in the order listed, so a folder such as "sub/" must come before "sub/x.enc".
  Files before;
  int status;
  // The console lines, and what standard error says.
  std::string out;
  // Compared whole: an empty string means that standard error must stay empty.
  std::string err;
  // Every file and folder afterwards, besides those of `before` that are
  // listed again with other bytes.
  Files after;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure instead
// of a dump of the struct's bytes.
void PrintTo(const OptionRun& c, std::ostream* os) { *os << c.name; }

// Works on its own copy, so shared tables such as kStream stay as they are. An entry in `more`
// replaces the one of the same name: kStreamAndMine with {"x", "abc"} gives x holding "abc" beside
// the untouched x.enc.
Files with(Files files, const Files& more) {
  for (const auto& f : more) {
    const auto same = [&f](const auto& g) { return g.first == f.first; };
    // Dropping the old entry first keeps each name single; tree() lists a path once, so a
    // duplicate could never match.
    files.erase(std::remove_if(files.begin(), files.end(), same), files.end());
    files.push_back(f);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every file under `dir` with its bytes, and every folder, by its path
// relative to `dir`.
Files tree(const std::string& dir, const std::string& under = "") {
  Files files;
  const std::string at = dir + "/";
  // `under` is empty or ends with '/', so joining it with an entry needs no separator: "sub/" and
  // "x.enc" give "sub/x.enc".
  for (const std::string& entry : folder_entries(at + under)) {
    const std::string name = under + entry;
    if (is_folder(at + name)) {
      // The folder gets an entry of its own, so that an empty one still shows in the comparison.
      files.emplace_back(name + kFolder, "");
      const Files inside = tree(dir, name + kFolder);
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      // A file that can't be read shows up as a mismatch instead of ending the test run.
      files.emplace_back(name, read_file(at + name).value_or("(unreadable)"));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

const Files kStream = {{"x.enc", kAbcStream}};
// "mine" differs from the decoded "abc", so the bytes of x tell whether it was replaced.
const Files kStreamAndMine = {{"x", "mine"}, {"x.enc", kAbcStream}};
const Files kAbcIn = {{"a.bin", "abc"}, {"out/", ""}};

// A failure under one name leaves the others' results in place: DecodeSeveralEachAfterItsName
// expects status 1 and still the file decoded from a.enc.
const OptionRun kRuns[] = {
    {"DecodeWritesNameFromNameEnc",
     {"-d", "x.enc"},
     kStream,
     0,
     kDecoded,
     "",
     with(kStream, {{"x", "abc"}})},
    {"DecodeOfAnotherNameAddsDec",
     {"--decode", "s.bin"},
     {{"s.bin", kAbcStream}},
     0,
     kDecoded,
     "",
     {{"s.bin", kAbcStream}, {"s.bin.dec", "abc"}}},
    {"DecodeOfANameThatIsOnlyTheSuffixAddsDec",
     {"-d", ".enc"},
     {{".enc", kAbcStream}},
     0,
     kDecoded,
     "",
     {{".enc", kAbcStream}, {".enc.dec", "abc"}}},
    {"DecodeNeverReplacesAFile",
     {"-d", "x.enc"},
     kStreamAndMine,
     1,
     kExists,
     exists_line("x"),
     kStreamAndMine},
    {"DecodeWithForceReplacesAFile",
     {"-d", "--force", "x.enc"},
     kStreamAndMine,
     0,
     kDecoded,
     "",
     with(kStreamAndMine, {{"x", "abc"}})},
    {"ShortOptionsShareAnArgument",
     {"-df", "x.enc"},
     kStreamAndMine,
     0,
     kDecoded,
     "",
     with(kStreamAndMine, {{"x", "abc"}})},
    {"DecodeQuietPrintsNothing",
     {"-q", "-d", "x.enc"},
     kStream,
     0,
     "",
     "",
     with(kStream, {{"x", "abc"}})},
    {"DecodeQuietPrintsAFailureWhole",
     {"-qd", "x.enc"},
     kStreamAndMine,
     1,
     kExists,
     exists_line("x"),
     kStreamAndMine},
    {"DecodeAfterDoubleDash",
     {"-d", "--", "-x.enc"},
     {{"-x.enc", kAbcStream}},
     0,
     kDecoded,
     "",
     {{"-x", "abc"}, {"-x.enc", kAbcStream}}},
    {"DecodeIntoAFolder",
     {"-d", "-O", "out", "sub/x.enc"},
     {{"out/", ""}, {"sub/", ""}, {"sub/x.enc", kAbcStream}},
     0,
     kDecoded,
     "",
     {{"out/", ""}, {"out/x", "abc"}, {"sub/", ""}, {"sub/x.enc", kAbcStream}}},
    {"DecodeOfAMissingStream",
     {"-d", "none.enc"},
     {},
     1,
     "解凍中: 圧縮ファイルが開けません\n",
     "mivo: none.enc: No such file or directory\n",
     {}},
    {"DecodeSeveralEachAfterItsName",
     {"-d", "a.enc", "b.enc"},
     {{"a.enc", kAbcStream}, {"b.enc", kAbcStream}, {"b", "mine"}},
     1,
     name_line("a.enc") + kDecoded + name_line("b.enc") + kExists,
     exists_line("b"),
     {{"a", "abc"}, {"a.enc", kAbcStream}, {"b", "mine"}, {"b.enc", kAbcStream}}},
    {"DecodeTakesNoPackingOption",
     {"-d", "--best", "x.enc"},
     kStream,
     1,
     refused("mivo: -d decodes streams, which takes no --best, --header or --name\n"),
     "",
     kStream},
    {"ForceWithoutDecodeIsRefused",
     {"-f", "a.bin"},
     {{"a.bin", "abc"}},
     1,
     refused("mivo: -f replaces the files of -d only; packing always replaces its own\n"),
     "",
     {{"a.bin", "abc"}}},
    {"OutputFolderTakesEveryFile",
     {"-O", "out", "sub/a.bin"},
     {{"out/", ""}, {"sub/", ""}, {"sub/a.bin", "abc"}},
     0,
     success_lines(4, 3),
     grew("sub/a.bin", kAbcGrew.c_str()),
     with({{"out/", ""}, {"sub/", ""}, {"sub/a.bin", "abc"}}, packed_abc("out/a.bin"))},
    {"OutputFolderWithAHeader",
     {"--output-dir=out/", "--header", "a.bin"},
     kAbcIn,
     0,
     success_lines(4, 3),
     grew("a.bin", kAbcGrew.c_str()),
     with(with(kAbcIn, packed_abc("out/a.bin")),
          {{"out/a.bin.h",
            text_mode(header_text({"a_bin", 3, {}, {}}, encode(to_bytes("abc")).data(), 4))}})},
    {"OutputFolderJoinedQuietAfterDoubleDash",
     {"-Oout", "-q", "--", "-a"},
     {{"-a", "abc"}, {"out/", ""}},
     0,
     "",
     "",
     with({{"-a", "abc"}, {"out/", ""}}, packed_abc("out/-a"))},
    {"AFailureIntoAFolderNamesTheFile",
     {"-q", "-O", "out", "--", "-missing"},
     {{"out/", ""}},
     1,
     "圧縮中: 入力ファイルが開けません\n",
     "mivo: -missing: No such file or directory\n",
     {{"out/", ""}}},
    // Both names would write out/logo.png.*: the second is refused before
    // it writes anything, and the first's files stay.
    {"ANameWhoseOutputsAnEarlierNameMadeIsRefused",
     {"-O", "out", "a/logo.png", "b/logo.png"},
     {{"out/", ""}, {"a/", ""}, {"a/logo.png", "abc"}, {"b/", ""}, {"b/logo.png", "abcd"}},
     1,
     name_line("a/logo.png") + success_lines(4, 3) + name_line("b/logo.png") +
         "圧縮中: 出力ファイルが開けません\n",
     grew("a/logo.png", kAbcGrew.c_str()) +
         "mivo: out/logo.png.enc: already made from a/logo.png in this run\n",
     with({{"out/", ""}, {"a/", ""}, {"a/logo.png", "abc"}, {"b/", ""}, {"b/logo.png", "abcd"}},
          packed_abc("out/logo.png"))},
    // Another spelling of the same file packs it again, as the same name
    // given twice does.
    {"OneFileUnderTwoSpellingsIsPackedTwice",
     {"-q", "a.bin", "./a.bin"},
     kAbcIn,
     0,
     "",
     "",
     with(kAbcIn, packed_abc("a.bin"))},
    {"OutputFolderMustExist",
     {"-O", "none", "a.bin"},
     {{"a.bin", "abc"}},
     1,
     "",
     "mivo: none: no such folder\n",
     {{"a.bin", "abc"}}},
    {"OutputFolderNeedsAName",
     {"a.bin", "-O"},
     {{"a.bin", "abc"}},
     1,
     refused("mivo: -O needs a folder\n"),
     "",
     {{"a.bin", "abc"}}},
    {"QuietHidesTheWarning",
     {"-q", "a.bin"},
     {{"a.bin", "abc"}},
     0,
     "",
     "",
     with({{"a.bin", "abc"}}, packed_abc("a.bin"))},
    {"ASmallerStreamGetsNoWarning",
     {"a.bin"},
     {{"a.bin", std::string(24, 'a')}},
     0,
     success_lines(encode(Bytes(24, 'a')).size(), 24),
     "",
     {{"a.bin", std::string(24, 'a')},
      {"a.bin.dec", std::string(24, 'a')},
      {"a.bin.enc", as_text(encode(Bytes(24, 'a')))},
      {"a.bin.txt", listing_of(encode(Bytes(24, 'a')))}}},
    // A listing or a header given to -d is the tool's own text, not a
    // stream: refused, unless -f asks for it to be decoded as one.
    {"DecodingAListingIsRefused",
     {"-d", "a.bin.txt"},
     {{"a.bin.txt", kAbcListing}},
     1,
     "解凍中: 圧縮ファイルが開けません\n",
     "mivo: a.bin.txt: a listing that mivo wrote, not a stream (decode the .enc it was made "
     "from, or give -f to decode it as one)\n",
     {{"a.bin.txt", kAbcListing}}},
    {"DecodingAHeaderIsRefused",
     {"-q", "-d", "sub/a.bin.h"},
     {{"sub/", ""}, {"sub/a.bin.h", kAbcHeader}},
     1,
     "解凍中: 圧縮ファイルが開けません\n",
     "mivo: sub/a.bin.h: a header that mivo wrote, not a stream (decode the .enc it was made "
     "from, or give -f to decode it as one)\n",
     {{"sub/", ""}, {"sub/a.bin.h", kAbcHeader}}},
    {"ForceDecodesAListingAsAStream",
     {"-d", "-f", "a.bin.txt"},
     {{"a.bin.txt", kAbcListing}},
     0,
     "解凍中: " + size_line(decode(to_bytes(kAbcListing)).size()),
     "",
     {{"a.bin.txt", kAbcListing}, {"a.bin.txt.dec", as_text(decode(to_bytes(kAbcListing)))}}},
};

class OptionRunTest : public testing::TestWithParam<OptionRun> {};

// Builds the row's files in a new folder, runs the tool there and compares the status, both
// outputs and the folder's whole content.
TEST_P(OptionRunTest, PrintsItsLinesAndLeavesExactlyItsFiles) {
  const OptionRun& c = GetParam();
  const std::string dir = make_temp_dir();
  for (const auto& f : c.before) {
    // Calls back() on the name, so a row must not hold an empty one.
    if (f.first.back() == '/') {
      ASSERT_TRUE(make_folder(dir + "/" + f.first.substr(0, f.first.size() - 1)));
    } else {
      write_file(dir + "/" + f.first, f.second);
    }
  }
  const RunResult r = run_binary(MIVO_BINARY, dir, c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, printed(c.out));
  EXPECT_EQ(r.err, text_mode(c.err));
  // Sorted to match tree(), so a row may list its files in any order. It must list them all,
  // untouched inputs too, because a leftover or missing file fails the comparison.
  Files expected = c.after;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tree(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Tool, OptionRunTest, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<OptionRun>& info) {
                           // Without this the runs would be numbered; with it a single row can be
                           // picked by a filter such as *DecodeIntoAFolder.
                           return std::string(info.param.name);
                         });

}  // namespace
