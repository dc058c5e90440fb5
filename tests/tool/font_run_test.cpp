// SPDX-License-Identifier: MIT
// The tool with --font: a font rendered, its bitmap packed in pieces,
// listed and unpacked, and NAME.h the font stage's header of that very
// stream; every way a font or its options are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive.h"
#include "encoder.h"
#include "expected_output.h"
#include "font.h"
#include "run_binary.h"

namespace {

namespace ft = mivo::font;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Builds the expected font in this process with ft::render, so the tests compare the tool's files
// with the library's own result for the same file bytes, size and characters.
ft::Font rendered(const std::string& file, const ft::Size& size,
                  const std::vector<std::uint32_t>& chars) {
  const Bytes b = bytes_of(file);
  return ft::render(b.data(), b.size(), size, chars);
}

// "変換中: 完了 N glyphs SIZE B byte(KB)\n".
std::string font_line(const ft::Font& f, const std::string& size) {
  // The glyph count and size go in right after the first space of size_line's text: 95 glyphs at
  // 9pt put "95 glyphs 9pt " between the first word and the byte count. Without a space, npos + 1
  // wraps to 0 and they would land at the front.
  std::string line = size_line(f.bitmap.size());
  return "変換中: " + line.insert(line.find(' ') + 1,
                                  std::to_string(f.code_points.size()) + " glyphs " + size + " ");
}

TEST(ToolFont, PacksTheBitmapInPiecesAndWritesTheHeaderOfThatStream) {
  const std::string font = read_file(MIVO_DEJAVU_SANS).value_or("");
  // An unreadable font comes back as an empty string, so a machine without the package skips the
  // test instead of failing it.
  if (font.empty()) {
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  struct Case {
    std::vector<std::string> args;
    std::uint32_t piece;  // 0: raw
    bool best;
  };
  for (const Case& c : {Case{{"--font=9pt", "f.ttf"}, 256, false},
                        Case{{"--font=9pt", "--piece=64", "--best", "f.ttf"}, 64, true},
                        Case{{"--font=9pt", "--font-raw", "f.ttf"}, 0, false}}) {
    // The second argument tells the cases apart, since the first is --font=9pt in all three.
    SCOPED_TRACE(c.args[1]);
    const std::string dir = make_temp_dir();
    write_file(dir + "/f.ttf", font);
    const RunResult r = run_binary(MIVO_BINARY, dir, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    const ft::Font f = rendered(font, {9, true}, ft::ascii());
    // What follows compares against f, so a failed render ends the test here.
    ASSERT_EQ(f.error, ft::Error::none);
    // The raw case has no piece size, so 8 merely keeps the call valid: its result goes unused, as
    // the stream then comes from encode and the header gets a null pointer for the pieces.
    const ft::Pieces pieces = ft::pack(f.bitmap, c.piece == 0 ? 8 : c.piece, c.best);
    const Bytes stream = c.piece == 0 ? encode(f.bitmap) : pieces.stream;
    // Only the start of the output is compared, because the packing line follows it. An output
    // that is too short gives a shorter substring and fails without throwing.
    EXPECT_EQ(r.out.substr(0, printed(font_line(f, "9pt")).size()), printed(font_line(f, "9pt")));
    EXPECT_NE(r.out.find(printed("圧縮中: " + size_line(stream.size()))), std::string::npos);
    // A file that was not written reads as an empty optional, which equals no string, so its
    // absence fails too.
    EXPECT_EQ(read_file(dir + "/f.ttf.enc"), as_text(stream));
    EXPECT_EQ(read_file(dir + "/f.ttf.dec"), as_text(f.bitmap));
    // The header is compared after text_mode, unlike the two binary files above. Its array name is
    // the file name with the dot turned into an underscore.
    EXPECT_EQ(read_file(dir + "/f.ttf.h"),
              text_mode(ft::header_text(f, "f_ttf", c.piece == 0 ? nullptr : &pieces,
                                        f.family + " 9pt")));
    EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{"f.ttf", "f.ttf.dec", "f.ttf.enc",
                                                             "f.ttf.h", "f.ttf.txt"}));
  }
}

TEST(ToolFont, TextChoosesTheCharactersAndMissingOnesAreTold) {
  const std::string font = read_file(MIVO_DEJAVU_SANS).value_or("");
  if (font.empty()) {
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  const std::string dir = make_temp_dir();
  write_file(dir + "/f.ttf", font);
  // DejaVu Sans has no kana: U+3042 is missing, and told.
  write_file(dir + "/words.txt", "baab\nあ\n");
  const RunResult r = run_binary(MIVO_BINARY, dir, {"--font=12px", "--text=words.txt", "f.ttf"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The text "baab", a newline and one kana must give the same bitmap as asking for a, b and
  // U+3042 once each: repeats, order and line ends do not count.
  const ft::Font f = rendered(font, {12, false}, {'a', 'b', 0x3042});
  ASSERT_EQ(f.code_points, (std::vector<std::uint32_t>{'a', 'b'}));
  EXPECT_EQ(read_file(dir + "/f.ttf.dec"), as_text(f.bitmap));
  // Takes the first line with its newline. With no newline the length wraps to 0, and the empty
  // string fails the comparison.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "mivo: f.ttf: warning: the font lacks 1 of the characters asked for, left out: "
            "U+3042\n");
  // Quiet, no warning.
  EXPECT_EQ(run_binary(MIVO_BINARY, dir, {"-q", "--font=12px", "--text=words.txt", "f.ttf"}).err,
            "");
}

TEST(ToolFont, AFontThatCannotBeReadOrSizedWritesNothing) {
  const std::string pcf = read_file(MIVO_PCF_6X13).value_or("");
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> args;
    // Expected on standard output after the progress prefix; reason below is expected on standard
    // error after the name of the failing file.
    const char* line;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"NotAFont",
       "just text\n",
       {"--font=8px", "f"},
       "フォントファイルではありません\n",
       "FreeType reads no font face from the file"},
      {"NoCharacters",
       "",
       {"--font=8px", "--text=empty.txt", "f"},
       "フォントが変換できません\n",
       "the file holds no character"},
      {"TextNotUtf8",
       "",
       {"--font=8px", "--text=latin1.txt", "f"},
       "フォントが変換できません\n",
       "the bytes from offset 0 are not UTF-8"},
  };
  // These two cases depend on what the PCF font holds, so they are added only when it could be
  // read.
  if (!pcf.empty()) {
    cases.push_back({"NoSuchSize",
                     pcf,
                     {"--font=9px", "f"},
                     "フォントが変換できません\n",
                     "the face has no 9px (9px) size; it has 13px"});
    // Lacking every requested character is an error, where lacking some of them is just a warning.
    cases.push_back({"NoneOfTheCharacters",
                     pcf,
                     {"--font=13px", "--chars=0x3042", "f"},
                     "フォントが変換できません\n",
                     "the font has none of the characters asked for"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_temp_dir();
    // An empty file in a case stands for the PCF font. If that could not be read either, f is
    // empty, and the two cases that use it still expect the complaint about their text file.
    write_file(dir + "/f", c.file.empty() ? pcf : c.file);
    write_file(dir + "/empty.txt", "\n");
    // E9 opens a three-byte UTF-8 sequence, but "t" is no continuation byte, so decoding already
    // fails at offset 0.
    write_file(dir + "/latin1.txt", "\xE9t\xE9");
    const RunResult r = run_binary(MIVO_BINARY, dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, printed(std::string("変換中: ") + c.line));
    // The message names the file at fault: "--text=empty.txt" loses its 7-character prefix and
    // gives "empty.txt", while the other cases blame the font f.
    const std::string failed = c.args[1].rfind("--text=", 0) == 0 ? c.args[1].substr(7) : "f";
    EXPECT_EQ(r.err, "mivo: " + failed + ": " + c.reason + "\n");
    EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{"empty.txt", "f", "latin1.txt"}));
  }
}

TEST(ToolFont, OptionsThatDoNotGoTogetherAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  // Each case breaks one rule. For the piece limit, 65536 is one more than 16 bits can count, and
  // 65528 is 8 x 8191, the largest multiple of 8 that fits.
  const Case cases[] = {
      {{"--font=9pp", "f"},
       "mivo: --font takes a size Npx (pixels) or Npt (points at 141 dpi), N from 1 to 255, not "
       "'9pp'\n"},
      {{"--chars=65", "f"}, "mivo: --chars, --text and --font-raw need --font=SIZE\n"},
      {{"--font-raw", "f"}, "mivo: --chars, --text and --font-raw need --font=SIZE\n"},
      {{"--font=8px", "--chars=66-65", "f"},
       "mivo: --chars: the range '66-65' ends before it starts\n"},
      {{"--font=8px", "--image=mono-rows", "f"},
       "mivo: --font and --image do not go together: a NAME is a font or a picture\n"},
      {{"--font=8px", "-d", "f"}, "mivo: -d decodes streams, which takes no --font\n"},
      {{"--font=8px", "--chars=65", "--text=t", "f"},
       "mivo: --chars and --text both choose the characters: give one\n"},
      {{"--font=8px", "--font-raw", "--piece=64", "f"},
       "mivo: --font-raw writes the bitmap unpacked, which takes no --piece\n"},
      {{"--font=8px", "--piece=65536", "f"},
       "mivo: a font's pieces are at most 65528 bytes, which its 16-bit record counts\n"},
      {{"--font=8px", "--header", "f"},
       "mivo: --font writes NAME.h itself, which takes no --header (--name names it)\n"},
      {{"--font"}, "mivo: --font needs a size\n"},
      {{"--font=8px", "--chars"}, "mivo: --chars needs ranges\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) {
      shown += a + " ";
    }
    SCOPED_TRACE(shown);
    const std::string dir = make_temp_dir();
    // This is no font, so reading it before checking the options would give a different message
    // from the one expected.
    write_file(dir + "/f", "x");
    const RunResult r = run_binary(MIVO_BINARY, dir, c.args);
    EXPECT_EQ(r.status, 1);
    // Refused options are reported on standard output, unlike the font failures above, whose
    // reason goes to standard error.
    EXPECT_EQ(r.out, printed(refused(c.line)));
    EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{"f"}));
  }
}

}  // namespace
