// SPDX-License-Identifier: MIT
// The tool with --piece and --band: the stream in pieces that each decode
// alone, its console line, and the offsets in NAME.h, for files and for
// pictures in every layout; and the options refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drive.h"
#include "encoder.h"
#include "expected_output.h"
#include "image.h"
#include "pieces.h"
#include "run_binary.h"

namespace {

namespace img = mivo::image;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

img::Converted converted(const std::string& file, const img::Options& options) {
  const Bytes b = bytes_of(file);
  return img::convert(b.data(), b.size(), options);
}

img::Converted converted(const std::string& file, img::Layout layout) {
  img::Options options;
  options.layout = layout;
  return converted(file, options);
}

// The entries of the header's array <array>_OFFSETS, and the text of its
// type; empty when it has none.
std::vector<std::uint32_t> header_offsets(const std::string& header, std::string& type) {
  std::vector<std::uint32_t> offsets;
  // The comment before the array names it too.
  const std::size_t name = header.rfind("_OFFSETS[");
  if (name == std::string::npos) {
    return offsets;
  }
  const std::size_t line = header.rfind("static const ", name);
  type = header.substr(line + 13, header.find(' ', line + 13) - line - 13);
  std::size_t at = header.find("= {", name) + 3;
  const std::size_t end = header.find("};", at);
  while ((at = header.find_first_of("0123456789", at)) < end) {
    std::size_t used = 0;
    offsets.push_back(std::uint32_t(std::stoul(header.substr(at), &used)));
    at += used;
  }
  return offsets;
}

// "分割: 完了 N x P byte +D byte(+X%)\n" for a stream of `pieced` bytes
// where `whole` is the stream without pieces.
std::string pieces_line(std::size_t pieces, std::uint32_t piece, std::size_t pieced,
                        std::size_t whole, const std::string& percent) {
  return "分割: 完了 " + std::to_string(pieces) + " x " + std::to_string(piece) + " byte +" +
         std::to_string(pieced - whole) + " byte(+" + percent + "%)\n";
}

struct Sample {
  const char* name;
  const char* file;
  // Empty for a file packed as it is.
  const char* layout;
  std::uint32_t piece;
  std::size_t whole;
  std::size_t expected;
  const char* percent;
};

// The sizes --best reaches in pieces, the two rules being kept, on the
// project's pictures and font.
const Sample kSamples[] = {
    {"splash mono-pages in 128", MIVO_SPLASH_PNG, "mono-pages", 128, 297, 315, "6.1"},
    {"splash mono-pages in 256", MIVO_SPLASH_PNG, "mono-pages", 256, 297, 301, "1.3"},
    {"splash rgb565 in 2048", MIVO_SPLASH_PNG, "rgb565", 2048, 2480, 2506, "1.0"},
    {"font-5x7.bin in 128", MIVO_FONT, "", 128, 244, 252, "3.3"},
};

TEST(ToolPieces, BestReachesTheSmallestStreamsOfTheSamplesInPieces) {
  for (const Sample& s : kSamples) {
    const std::string dir = make_temp_dir();
    const std::string file = read_file(s.file).value_or("");
    write_file(dir + "/in", file);
    std::vector<std::string> args = {"--best", "--header", "--piece=" + std::to_string(s.piece)};
    Bytes plain = bytes_of(file);
    if (*s.layout != '\0') {
      args.push_back(std::string("--image=") + s.layout);
      img::Layout layout = img::Layout::mono_rows;
      ASSERT_TRUE(img::layout_named(s.layout, layout));
      plain = converted(file, layout).bytes;
    }
    args.emplace_back("in");
    const RunResult r = run_binary(MIVO_BINARY, dir, args);
    ASSERT_EQ(r.status, 0) << s.name << r.err;
    const Bytes stream = bytes_of(read_file(dir + "/in.enc").value_or(""));
    EXPECT_EQ(stream.size(), s.expected) << s.name;
    EXPECT_EQ(mivo_encode_best(plain.data(), std::uint32_t(plain.size()), nullptr, 0), s.whole)
        << s.name;
    const std::size_t pieces = (plain.size() + s.piece - 1) / s.piece;
    EXPECT_NE(r.out.find(printed(pieces_line(pieces, s.piece, s.expected, s.whole, s.percent))),
              std::string::npos)
        << s.name << r.out;
    std::string type;
    const Pieced p{stream, header_offsets(read_file(dir + "/in.h").value_or(""), type)};
    EXPECT_EQ(type, "uint16_t") << s.name;
    EXPECT_TRUE(keeps_the_rules(p, plain, s.piece, mivo_encode_best)) << s.name;
    EXPECT_EQ(read_file(dir + "/in.dec"), as_text(plain)) << s.name;
  }
}

// Every layout, both rules and several piece sizes: the stream the tool
// writes is the call's for the converted bytes, each piece decodes alone,
// and NAME.h names the pieces and their offsets.
TEST(ToolPieces, EveryLayoutAndRuleInPiecesKeepsTheRules) {
  const std::string file = read_file(MIVO_SPLASH_PNG).value_or("");
  for (const img::Layout layout : img::kLayouts) {
    const Bytes plain = converted(file, layout).bytes;
    for (const bool best : {false, true}) {
      for (const std::uint32_t piece : {8u, 64u, 1024u}) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/s.png", file);
        std::vector<std::string> args = {std::string("--image=") + img::layout_name(layout),
                                         "--piece=" + std::to_string(piece), "--name=s", "s.png"};
        if (best) {
          args.insert(args.begin(), "--best");
        }
        const std::string what =
            std::string(img::layout_name(layout)) + (best ? " best " : " ") + std::to_string(piece);
        const RunResult r = run_binary(MIVO_BINARY, dir, args);
        ASSERT_EQ(r.status, 0) << what << r.err;
        const Bytes stream = bytes_of(read_file(dir + "/s.png.enc").value_or(""));
        const Pieced p = pieced(best ? mivo_encode_pieces_best : mivo_encode_pieces, plain, piece);
        EXPECT_EQ(stream, p.stream) << what;
        const std::string header = read_file(dir + "/s.png.h").value_or("");
        std::string type;
        EXPECT_EQ(header_offsets(header, type), p.offsets) << what;
        EXPECT_TRUE(keeps_the_rules(p, plain, piece, best ? mivo_encode_best : mivo_encode))
            << what;
        const std::string macros = "#define s_PIECE_SIZE " + std::to_string(piece) +
                                   "u\n#define s_PIECES " + std::to_string(p.offsets.size() - 1) +
                                   "u\n";
        EXPECT_NE(header.find(text_mode(macros)), std::string::npos) << what << header;
        EXPECT_EQ(header.find("_BAND_ROWS"), std::string::npos) << what;
        EXPECT_EQ(read_file(dir + "/s.png.dec"), as_text(plain)) << what;
      }
    }
  }
}

// The picture's options change the bytes the pieces are cut from: each
// layout inverted, and dithered where it takes that, in pieces of 64.
TEST(ToolPieces, ThePicturesOptionsInPiecesKeepTheRules) {
  const std::string file = read_file(MIVO_SPLASH_PNG).value_or("");
  for (const img::Layout layout : img::kLayouts) {
    for (const bool dither : {false, true}) {
      if (dither && !img::can_dither(layout)) {
        continue;
      }
      img::Options options;
      options.layout = layout;
      options.invert = !dither;
      options.dither = dither;
      const Bytes plain = converted(file, options).bytes;
      const std::string dir = make_temp_dir();
      write_file(dir + "/s.png", file);
      const RunResult r =
          run_binary(MIVO_BINARY, dir,
                     {std::string("--image=") + img::layout_name(layout),
                      dither ? "--dither" : "--invert", "--best", "--piece=64", "s.png"});
      ASSERT_EQ(r.status, 0) << img::layout_name(layout) << r.err;
      const Pieced p = pieced(mivo_encode_pieces_best, plain, 64);
      EXPECT_EQ(bytes_of(read_file(dir + "/s.png.enc").value_or("")), p.stream)
          << img::layout_name(layout);
      EXPECT_TRUE(keeps_the_rules(p, plain, 64, mivo_encode_best)) << img::layout_name(layout);
    }
  }
}

// Quiet, the pieces' line goes too; an input that cannot be read fails as
// it does without pieces, and writes nothing.
TEST(ToolPieces, QuietPrintsNoPiecesLineAndAMissingInputFailsAsWithout) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/a.bin", "abcabcabc");
  const RunResult quiet = run_binary(MIVO_BINARY, dir, {"-q", "--piece=8", "a.bin"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  const std::string empty = make_temp_dir();
  const RunResult cut = run_binary(MIVO_BINARY, empty, {"--piece=8", "none.bin"});
  const RunResult unpieced = run_binary(MIVO_BINARY, empty, {"none.bin"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out, unpieced.out);
  EXPECT_EQ(cut.err, unpieced.err);
  EXPECT_EQ(folder_entries(empty), std::vector<std::string>{});
}

// A band is its rows' bytes: 16 rows of 128 mono-pages columns are 256
// bytes, 3 rows of rgb565 768; the header says the rows too.
TEST(ToolPieces, ABandIsThePieceOfItsRowsBytes) {
  const std::string file = read_file(MIVO_SPLASH_PNG).value_or("");
  const struct {
    const char* layout;
    const char* rows;
    std::uint32_t bytes;
  } bands[] = {{"mono-pages", "16", 256},
               {"rgb565", "3", 768},
               {"mono-rows", "64", 1024},
               {"mono-pages", "200", 1024}};
  for (const auto& band : bands) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/s.png", file);
    const RunResult r = run_binary(MIVO_BINARY, dir,
                                   {std::string("--image=") + band.layout,
                                    std::string("--band=") + band.rows, "--header", "s.png"});
    ASSERT_EQ(r.status, 0) << band.layout << r.err;
    img::Layout layout = img::Layout::mono_rows;
    ASSERT_TRUE(img::layout_named(band.layout, layout));
    const Bytes plain = converted(file, layout).bytes;
    const Pieced p = pieced(mivo_encode_pieces, plain, band.bytes);
    EXPECT_EQ(bytes_of(read_file(dir + "/s.png.enc").value_or("")), p.stream) << band.layout;
    const std::string header = read_file(dir + "/s.png.h").value_or("");
    EXPECT_NE(header.find(text_mode("#define s_png_BAND_ROWS " + std::string(band.rows) + "u\n")),
              std::string::npos)
        << header;
    std::string type;
    EXPECT_EQ(header_offsets(header, type), p.offsets) << band.layout;
  }
}

// Refused before anything is written, with the reason.
TEST(ToolPieces, BadPiecesAndBandsAreRefused) {
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--piece=12", "a.bin"}, "mivo: --piece takes a multiple of 8 bytes, not '12'\n"},
      {{"--piece=0", "a.bin"}, "mivo: --piece takes a multiple of 8 bytes, not '0'\n"},
      {{"--piece=-8", "a.bin"}, "mivo: --piece takes a multiple of 8 bytes, not '-8'\n"},
      {{"a.bin", "--piece"}, "mivo: --piece needs a number\n"},
      {{"--band=8", "a.bin"},
       "mivo: --band counts the rows of a picture, which needs --image=LAYOUT\n"},
      {{"--image=gray4", "--band=x", "a.bin"},
       "mivo: --band takes a number of rows from 1, not 'x'\n"},
      {{"--image=gray4", "--band=8", "--piece=8", "a.bin"},
       "mivo: --piece and --band both say the pieces; give one\n"},
      {{"-d", "--piece=8", "a.bin"}, "mivo: -d decodes streams whole, which takes no --piece\n"},
  };
  for (const auto& c : cases) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/a.bin", "abc");
    const RunResult r = run_binary(MIVO_BINARY, dir, c.args);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(r.out, printed(refused(c.line))) << c.line;
    EXPECT_EQ(folder_entries(dir), std::vector<std::string>{"a.bin"}) << c.line;
  }
}

// A band whose bytes are no multiple of 8 fails the conversion, naming the
// nearest rows that work, and writes nothing.
TEST(ToolPieces, ABandOfNoMultipleOf8BytesFailsWithTheRowsThatWork) {
  const std::string splash = read_file(MIVO_SPLASH_PNG).value_or("");
  // 13 x 11: rows of 2, 7, 26 and 13 bytes, pages of 13.
  const std::string small =
      read_file(std::string(MIVO_IMAGE_FIXTURES) + "/colour.rgb8.png").value_or("");
  const struct {
    const std::string& file;
    const char* layout;
    const char* rows;
    const char* reason;
  } cases[] = {
      {splash, "mono-pages", "12",
       "a band of 12 rows is no whole number of 8-row pages; 8 or 16 rows work"},
      {splash, "mono-pages", "4",
       "a band of 4 rows is no whole number of 8-row pages; 8 rows work"},
      {small, "mono-pages", "8", "a band of 8 rows is 13 bytes, no multiple of 8; 64 rows work"},
      {small, "mono-rows", "3", "a band of 3 rows is 6 bytes, no multiple of 8; 4 rows work"},
      {small, "rgb565", "6", "a band of 6 rows is 156 bytes, no multiple of 8; 4 or 8 rows work"},
      {small, "gray4", "1", "a band of 1 row is 7 bytes, no multiple of 8; 8 rows work"},
      {small, "rgb332", "9", "a band of 9 rows is 117 bytes, no multiple of 8; 8 or 16 rows work"},
  };
  for (const auto& c : cases) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/s.png", c.file);
    const RunResult r =
        run_binary(MIVO_BINARY, dir,
                   {std::string("--image=") + c.layout, std::string("--band=") + c.rows, "s.png"});
    EXPECT_EQ(r.status, 1) << c.reason;
    EXPECT_EQ(r.out, printed("変換中: 帯の行数が合いません\n")) << c.reason;
    EXPECT_EQ(r.err, text_mode(std::string("mivo: s.png: ") + c.reason + "\n"));
    EXPECT_EQ(folder_entries(dir), std::vector<std::string>{"s.png"}) << c.reason;
  }
  // The rows that work do.
  const std::string dir = make_temp_dir();
  write_file(dir + "/s.png", small);
  EXPECT_EQ(run_binary(MIVO_BINARY, dir, {"--image=rgb565", "--band=4", "s.png"}).status, 0);
}

// A stream from 64 KiB on has offsets of 32 bits; an empty file has no
// piece and the one offset 0.
TEST(ToolPieces, OffsetsAre32BitsFrom64KiBAndAnEmptyFileHasOne) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/big.bin", as_text(distinct_bytes(70000)));
  write_file(dir + "/empty.bin", "");
  const RunResult r =
      run_binary(MIVO_BINARY, dir, {"--header", "--piece=4096", "big.bin", "empty.bin"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Pieced p = pieced(mivo_encode_pieces, distinct_bytes(70000), 4096);
  ASSERT_GT(p.stream.size(), 65535u);
  std::string type;
  EXPECT_EQ(header_offsets(read_file(dir + "/big.bin.h").value_or(""), type), p.offsets);
  EXPECT_EQ(type, "uint32_t");
  const std::string empty = read_file(dir + "/empty.bin.h").value_or("");
  EXPECT_EQ(header_offsets(empty, type), std::vector<std::uint32_t>{0});
  EXPECT_NE(empty.find(text_mode("#define empty_bin_PIECES 0u\n")), std::string::npos) << empty;
  EXPECT_NE(r.out.find(printed("分割: 完了 0 x 4096 byte +0 byte(+0.0%)\n")), std::string::npos)
      << r.out;
}

}  // namespace
