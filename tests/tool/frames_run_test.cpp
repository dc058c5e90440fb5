// SPDX-License-Identifier: MIT
// The tool with --frames: a GIF's frames as its disposal and transparency
// compose them, pictures one frame each, the delays, the frames stored as
// what changed and the tables of NAME.h, played back by mivo_play_next in
// every layout; and what it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animation.h"
#include "expected_output.h"
#include "frames.h"
#include "gif_writer.h"
#include "image.h"
#include "player.h"
#include "run_binary.h"

namespace {

namespace img = mivo::image;
namespace gif = mivo::gif;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The numbers between the braces of the header's array <array><suffix>,
// and the text of its type.
std::vector<std::uint32_t> header_array(const std::string& header, const std::string& suffix,
                                        std::string* type = nullptr) {
  std::vector<std::uint32_t> values;
  const std::size_t name = header.find(suffix + "[");
  if (name == std::string::npos) {
    return values;
  }
  const std::size_t line = header.rfind("static const ", name);
  if (type != nullptr) {
    *type = header.substr(line + 13, header.find(' ', line + 13) - line - 13);
  }
  std::size_t at = header.find("= {", name) + 3;
  const std::size_t end = header.find("};", at);
  while ((at = header.find_first_of("0123456789", at)) < end) {
    std::size_t used = 0;
    values.push_back(std::uint32_t(std::stoul(header.substr(at), &used)));
    at += used;
  }
  return values;
}

// The value of the macro <array><suffix>, or -1 without one.
long header_macro(const std::string& header, const std::string& suffix) {
  const std::size_t at = header.find(suffix + " ");
  return at == std::string::npos ? -1 : std::stol(header.substr(at + suffix.size() + 1));
}

std::array<gif::Colour, 256> palette() {
  std::array<gif::Colour, 256> p{};
  p[1] = {255, 0, 0};
  p[2] = {0, 255, 0};
  p[3] = {0, 0, 255};
  p[4] = {255, 255, 255};
  for (int i = 5; i < 256; ++i) {
    p[std::size_t(i)] = {std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(i * 29)};
  }
  return p;
}

constexpr int kClear = 9;  // the transparent index of the fixtures

gif::Frame strip(std::uint16_t left, std::vector<std::uint8_t> pixels, std::uint16_t delay,
                 gif::Disposal disposal) {
  gif::Frame f;
  f.left = left;
  f.width = std::uint16_t(pixels.size());
  f.height = 1;
  f.pixels = std::move(pixels);
  f.delay = delay;
  f.disposal = disposal;
  f.transparent = kClear;
  return f;
}

struct Played {
  RunResult result;
  std::string dir;
  std::string header;
  Bytes stream;
  Bytes decoded;
};

Played run_frames(const std::vector<std::pair<std::string, std::string>>& files,
                  std::vector<std::string> args) {
  Played run;
  run.dir = make_temp_dir();
  for (const auto& [name, bytes] : files) {
    write_file(run.dir + "/" + name, bytes);
    args.push_back(name);
  }
  run.result = run_binary(MIVO_BINARY, run.dir, args);
  const std::string first = run.dir + "/" + files[0].first;
  run.header = read_file(first + ".h").value_or("");
  run.stream = bytes_of(read_file(first + ".enc").value_or(""));
  run.decoded = bytes_of(read_file(first + ".dec").value_or(""));
  return run;
}

std::string as_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Plays the stream with the header's tables through mivo_play_next, and
// checks each frame against `frames`, then the wrap to frame 0 and a
// restart.
void expect_plays(const Played& run, const Bytes& frames, const std::string& array,
                  const std::string& what) {
  const long frame_bytes = header_macro(run.header, array + "_FRAME_BYTES");
  const long count = header_macro(run.header, array + "_FRAMES");
  ASSERT_GT(frame_bytes, 0) << what;
  ASSERT_EQ(std::size_t(frame_bytes * count), frames.size()) << what;
  const std::vector<std::uint32_t> held_values = header_array(run.header, array + "_HELD");
  const Bytes held(held_values.begin(), held_values.end());
  // The player's buffer starts as nothing a frame holds.
  Bytes frame(std::size_t(frame_bytes), 0xA5);
  MivoPlayer player = {run.stream.data(),
                       held.data(),
                       std::uint32_t(frame_bytes),
                       std::uint32_t(header_macro(run.header, array + "_PIECE_SIZE")),
                       std::uint16_t(count),
                       0,
                       0};
  mivo_play_restart(&player);
  const std::vector<std::uint32_t> offsets = header_array(run.header, array + "_FRAME_OFFSETS");
  ASSERT_EQ(offsets.size(), std::size_t(count) + 1) << what;
  for (long k = 0; k < count; ++k) {
    EXPECT_EQ(player.at, offsets[std::size_t(k)]) << what << " frame " << k;
    EXPECT_EQ(mivo_play_next(&player, frame.data()), k) << what;
    const auto from = frames.begin() + k * frame_bytes;
    ASSERT_EQ(frame, Bytes(from, from + frame_bytes)) << what << " frame " << k;
  }
  EXPECT_EQ(player.at, offsets.back()) << what;
  EXPECT_EQ(mivo_play_next(&player, frame.data()), 0) << what;
  EXPECT_EQ(frame, Bytes(frames.begin(), frames.begin() + frame_bytes)) << what;
  if (count > 1) {
    mivo_play_next(&player, frame.data());
    mivo_play_restart(&player);
    EXPECT_EQ(mivo_play_next(&player, frame.data()), 0) << what;
    EXPECT_EQ(frame, Bytes(frames.begin(), frames.begin() + frame_bytes)) << what;
  }
}

// Each disposal method and transparent pixels, on an 8 x 1 screen in
// rgb332 (red E0, green 1C, blue 03, white FF, nothing drawn 00), as
// stb_image composes them: a frame drawn over the screen as the frame
// before left it, its transparent pixels showing what lies beneath;
// "background" and "previous" then both return the pixels of the frame's
// rectangle to what they were before it was drawn.
TEST(ToolFrames, GifFramesFollowTheirDisposalAndTransparency) {
  using D = gif::Disposal;
  const std::vector<gif::Frame> frames = {
      strip(1, {1, 1, 1, 1, 1, 1, kClear}, 10, D::none),
      strip(0, {2, kClear, 2, 2}, 20, D::keep),
      strip(2, {3, 3, 3, 3}, 30, D::background),
      strip(6, {4, kClear}, 40, D::previous),
      strip(0, {4}, 50, D::none),
  };
  const Bytes expected = {
      0x00, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0x00,  // the first, over nothing
      0x1C, 0xE0, 0x1C, 0x1C, 0xE0, 0xE0, 0xE0, 0x00,  // red shows through
      0x1C, 0xE0, 0x03, 0x03, 0x03, 0x03, 0xE0, 0x00,  //
      0x1C, 0xE0, 0x1C, 0x1C, 0xE0, 0xE0, 0xFF, 0x00,  // blue's rectangle restored
      0xFF, 0xE0, 0x1C, 0x1C, 0xE0, 0xE0, 0xE0, 0x00,  // the screen before white
  };
  const Bytes file = gif::write(8, 1, palette(), frames);
  const Played run =
      run_frames({{"dispose.gif", as_string(file)}}, {"--frames", "--image=rgb332", "--header"});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.decoded, expected);
  EXPECT_EQ(header_macro(run.header, "dispose_gif_FRAMES"), 5);
  EXPECT_EQ(header_macro(run.header, "dispose_gif_WIDTH"), 8);
  EXPECT_EQ(header_macro(run.header, "dispose_gif_HEIGHT"), 1);
  std::string type;
  EXPECT_EQ(header_array(run.header, "dispose_gif_DELAYS", &type),
            (std::vector<std::uint32_t>{100, 200, 300, 400, 500}));
  EXPECT_EQ(type, "uint16_t");
  expect_plays(run, expected, "dispose_gif", "disposal");
}

// A GIF of one frame and a PNG are each an animation of one frame, whole;
// a picture's delay is --delay's, 100 ms without it.
TEST(ToolFrames, OneFrameIsStoredWholeWithItsDelay) {
  const std::string png = read_file(MIVO_SPLASH_PNG).value_or("");
  for (const std::string& delay : {std::string(), std::string("250")}) {
    std::vector<std::string> args = {"--frames", "--image=mono-pages", "--header", "--name=s"};
    if (!delay.empty()) {
      args.push_back("--delay=" + delay);
    }
    const Played run = run_frames({{"s.png", png}}, args);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    img::Options options;
    options.layout = img::Layout::mono_pages;
    const Bytes b = bytes_of(png);
    EXPECT_EQ(run.decoded, img::convert(b.data(), b.size(), options).bytes);
    EXPECT_EQ(header_macro(run.header, "s_FRAMES"), 1);
    EXPECT_EQ(header_array(run.header, "s_DELAYS"),
              std::vector<std::uint32_t>{delay.empty() ? 100u : 250u});
    // 1024 bytes in pieces of 64: two bytes of bits, all set.
    EXPECT_EQ(header_array(run.header, "s_HELD"), (std::vector<std::uint32_t>{255, 255}));
    expect_plays(run, run.decoded, "s", "png " + delay);
  }
  const Bytes one = gif::write(8, 1, palette(), {strip(0, {1, 2, 3, 4, 1, 2, 3, 4}, 7, {})});
  const Played run = run_frames({{"one.gif", as_string(one)}},
                                {"--frames", "--image=rgb332", "--header", "--delay=999"});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.decoded, (Bytes{0xE0, 0x1C, 0x03, 0xFF, 0xE0, 0x1C, 0x03, 0xFF}));
  EXPECT_EQ(header_array(run.header, "one_gif_DELAYS"), std::vector<std::uint32_t>{70});
  expect_plays(run, run.decoded, "one_gif", "one gif");
}

// Frames that repeat the one before store nothing at all: no bit, no
// byte; frames whose every piece changes store every piece.
TEST(ToolFrames, UnchangedPiecesAreNotStoredAndChangedOnesAre) {
  std::vector<std::uint8_t> pixels(std::size_t(32) * 16);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = std::uint8_t(5 + i * 31 % 250);
  }
  gif::Frame same;
  same.width = 32;
  same.height = 16;
  same.pixels = pixels;
  const Bytes file = gif::write(32, 16, palette(), {same, same, same});
  const Played run =
      run_frames({{"same.gif", as_string(file)}}, {"--frames", "--image=rgb565", "--header"});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  // 1024 bytes in pieces of 64: 16 pieces, two bytes a frame.
  const std::vector<std::uint32_t> held = header_array(run.header, "same_gif_HELD");
  EXPECT_EQ(held, (std::vector<std::uint32_t>{255, 255, 0, 0, 0, 0}));
  const std::vector<std::uint32_t> offsets = header_array(run.header, "same_gif_FRAME_OFFSETS");
  ASSERT_EQ(offsets.size(), 4u);
  EXPECT_EQ(offsets[1], run.stream.size());
  EXPECT_EQ(offsets[2], run.stream.size());
  expect_plays(run, run.decoded, "same_gif", "same");

  // Every other frame the colours of the last: every piece changes.
  std::vector<gif::Frame> changing;
  for (int k = 0; k < 4; ++k) {
    gif::Frame f = same;
    for (std::uint8_t& p : f.pixels) {
      p = std::uint8_t(k % 2 == 0 ? p : 255 - p);
    }
    changing.push_back(f);
  }
  const Bytes all = gif::write(32, 16, palette(), changing);
  const Played every = run_frames({{"all.gif", as_string(all)}},
                                  {"--frames", "--image=rgb565", "--header", "--piece=128"});
  ASSERT_EQ(every.result.status, 0) << every.result.err;
  EXPECT_EQ(header_array(every.header, "all_gif_HELD"),
            (std::vector<std::uint32_t>{255, 255, 255, 255}));
  expect_plays(every, every.decoded, "all_gif", "all");
}

// A moving square in colour over a still ground, in every layout, whole
// pieces and a band of rows: NAME.dec is each frame converted as a picture
// is, with the layout's options, and the player gives back each frame.
TEST(ToolFrames, ThePlayerGivesBackEveryFrameInEveryLayout) {
  std::vector<gif::Frame> frames;
  for (int k = 0; k < 6; ++k) {
    gif::Frame f;
    f.width = 40;
    f.height = 24;
    f.delay = std::uint16_t(4 + k);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool square = x >= 5 * k && x < 5 * k + 9 && y >= 6 + k && y < 15 + k;
        f.pixels.push_back(std::uint8_t(square ? 4 : 5 + (x / 4 + y / 3) % 40));
      }
    }
    frames.push_back(f);
  }
  const Bytes file = gif::write(40, 24, palette(), frames);
  const img::Frames decoded = img::decode_frames(file.data(), file.size());
  ASSERT_EQ(decoded.error, img::Error::none);
  ASSERT_EQ(decoded.frames.size(), 6u);
  for (const img::Layout layout : img::kLayouts) {
    // The indexed layouts and bwr take no --invert, and bwr's second plane
    // no --band.
    const bool inverts = !img::is_indexed(layout) && layout != img::Layout::bwr;
    for (const std::string pieces : {"--piece=8", "--piece=200", "--band=8"}) {
      if (layout == img::Layout::bwr && pieces == "--band=8") {
        continue;
      }
      img::Options options;
      options.layout = layout;
      options.invert = inverts;
      std::vector<std::string> args = {"--frames", "--header", pieces,
                                       std::string("--image=") + img::layout_name(layout)};
      if (inverts) {
        args.emplace_back("--invert");
      }
      if (img::can_dither(layout)) {
        options.dither = true;
        args.emplace_back("--dither");
      }
      Bytes expected;
      for (const img::Pixels& p : decoded.frames) {
        Bytes one;
        ASSERT_EQ(img::convert_pixels(p, options, one), img::Error::none);
        expected.insert(expected.end(), one.begin(), one.end());
      }
      const std::string what = std::string(img::layout_name(layout)) + " " + pieces;
      const Played run = run_frames({{"m.gif", as_string(file)}}, args);
      ASSERT_EQ(run.result.status, 0) << what << run.result.err;
      EXPECT_EQ(run.decoded, expected) << what;
      expect_plays(run, expected, "m_gif", what);
    }
  }
}

// Pictures of unequal size make no animation: the run says which and
// leaves no file; and the options that need others are refused.
TEST(ToolFrames, RefusesFramesOfUnequalSizeAndOptionsWithoutTheirs) {
  const Bytes a = gif::write(8, 1, palette(), {strip(0, {1, 1, 1, 1, 1, 1, 1, 1}, 1, {})});
  gif::Frame tall;
  tall.width = 8;
  tall.height = 2;
  tall.pixels.assign(16, 2);
  const Bytes b = gif::write(8, 2, palette(), {tall});
  const Played run = run_frames({{"a.gif", as_string(a)}, {"b.gif", as_string(b)}},
                                {"--frames", "--image=rgb332", "--header", "--preview"});
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.err.find("b.gif: a frame of 8x2 where a.gif gives 8x1"), std::string::npos)
      << run.result.err;
  EXPECT_EQ(folder_entries(run.dir), (std::vector<std::string>{"a.gif", "b.gif"}));

  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--frames", "a.gif"}, "--frames reads pictures, which needs --image=LAYOUT"},
           {{"--image=rgb332", "--delay=10", "a.gif"}, "--delay is the delay of a frame"},
           {{"--frames", "--image=rgb332", "--delay=x", "a.gif"}, "--delay takes milliseconds"},
       }) {
    const Played no = run_frames({{"a.gif", as_string(a)}}, args);
    EXPECT_EQ(no.result.status, 1) << message;
    EXPECT_NE((no.result.out + no.result.err).find(message), std::string::npos)
        << no.result.out << no.result.err;
    EXPECT_EQ(folder_entries(no.dir), std::vector<std::string>{"a.gif"}) << message;
  }
}

// Several pictures after --frames, one frame each in order, and the
// preview: every frame's picture, top to bottom in one PNG.
TEST(ToolFrames, PicturesAreFramesInOrderAndThePreviewShowsEach) {
  std::vector<std::pair<std::string, std::string>> files;
  Bytes expected;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::uint8_t> px(8, 1);
    px[std::size_t(k)] = 4;
    files.emplace_back("p" + std::to_string(k) + ".gif",
                       as_string(gif::write(8, 1, palette(), {strip(0, px, 3, {})})));
    for (int x = 0; x < 8; ++x) {
      expected.push_back(x == k ? 0xFF : 0xE0);
    }
  }
  const Played run = run_frames(files, {"--frames", "--image=rgb332", "--header", "--preview"});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.decoded, expected);
  EXPECT_EQ(header_macro(run.header, "p0_gif_FRAMES"), 3);
  const Bytes png = bytes_of(read_file(run.dir + "/p0.gif.preview.png").value_or(""));
  img::Pixels shown;
  ASSERT_EQ(img::decode(png.data(), png.size(), shown), img::Error::none);
  EXPECT_EQ(shown.width, 8u);
  EXPECT_EQ(shown.height, 3u);
  img::Pixels drawn;
  ASSERT_EQ(img::draw(expected.data(), expected.size(), 8, 3, img::Layout::rgb332, drawn),
            img::Error::none);
  EXPECT_EQ(shown.rgba, drawn.rgba);
}

}  // namespace
