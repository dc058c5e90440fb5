// SPDX-License-Identifier: MIT
// The tool with --image: a picture converted, packed, listed, unpacked and
// previewed, with every other option, and every way a picture is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>
#endif

#include "drive.h"
#include "encoder.h"
#include "expected_output.h"
#include "image.h"
#include "inplace.h"
#include "report.h"
#include "run_binary.h"

namespace {

namespace img = mivo::image;

std::string fixture(const std::string& name) {
  return read_file(std::string(MIVO_IMAGE_FIXTURES) + "/" + name).value_or("");
}

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// What the library converts the file into.
img::Converted converted(const std::string& file, const img::Options& options) {
  const Bytes b = bytes_of(file);
  return img::convert(b.data(), b.size(), options);
}

// "変換中: 完了 WxH LAYOUT N byte(KB)\n", with "threshold T" after the
// layout when the picture chose it.
std::string conversion_line(const img::Converted& c, img::Layout layout, bool chosen = false) {
  std::string line = size_line(c.bytes.size());
  const std::string threshold = chosen ? "threshold " + std::to_string(c.threshold) + " " : "";
  return "変換中: " +
         line.insert(line.find(' ') + 1, std::to_string(c.width) + "x" + std::to_string(c.height) +
                                             " " + img::layout_name(layout) + " " + threshold);
}

Bytes best_encode(const Bytes& plain) {
  Bytes out(mivo_encode_best(plain.data(), std::uint32_t(plain.size()), nullptr, 0));
  mivo_encode_best(plain.data(), std::uint32_t(plain.size()), out.data(),
                   std::uint32_t(out.size()));
  return out;
}

TEST(ToolPicture, TheReadmeRunConvertsPacksListsUnpacksAndPreviews) {
  const std::string dir = make_temp_dir();
  const std::string splash = read_file(MIVO_SPLASH_PNG).value_or("");
  write_file(dir + "/splash.png", splash);
  const RunResult r =
      run_binary(MIVO_BINARY, dir, {"--image=mono-pages", "--header", "--preview", "splash.png"});
  img::Options options;
  options.layout = img::Layout::mono_pages;
  const img::Converted c = converted(splash, options);
  ASSERT_EQ(c.error, img::Error::none);
  ASSERT_EQ(c.bytes.size(), 1024u);
  const Bytes stream = encode(c.bytes);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(conversion_line(c, options.layout) +
                           success_lines(stream.size(), c.bytes.size())));
  EXPECT_EQ(read_file(dir + "/splash.png.enc"), as_text(stream));
  EXPECT_EQ(read_file(dir + "/splash.png.txt"), listing_of(stream));
  EXPECT_EQ(read_file(dir + "/splash.png.dec"), as_text(c.bytes));
  const std::string header = read_file(dir + "/splash.png.h").value_or("");
  for (const std::string& line :
       {"#define splash_png_DECODED_SIZE 1024u\n#define splash_png_INPLACE_MARGIN " +
        std::to_string(inplace_margin(stream.data(), stream.size(), c.bytes.size())) +
        "u\n/* A 128 x 64 picture in mono-pages, threshold "
        "128. */\n#define splash_png_WIDTH 128u\n#define splash_png_HEIGHT 64u\n"}) {
    EXPECT_NE(header.find(text_mode(line)), std::string::npos) << header;
  }
  // The preview shows what the bytes show: read back, the same picture.
  const Bytes png = bytes_of(read_file(dir + "/splash.png.preview.png").value_or(""));
  img::Pixels shown;
  ASSERT_EQ(img::decode(png.data(), png.size(), shown), img::Error::none);
  img::Pixels drawn;
  ASSERT_EQ(img::draw(c.bytes.data(), c.bytes.size(), 128, 64, options.layout, drawn),
            img::Error::none);
  EXPECT_EQ(shown.rgba, drawn.rgba);
  EXPECT_EQ(folder_entries(dir),
            (std::vector<std::string>{"splash.png", "splash.png.dec", "splash.png.enc",
                                      "splash.png.h", "splash.png.preview.png", "splash.png.txt"}));
}

// Every layout with every other option of the tool: the bytes packed are
// the library's conversion, packed as the options say.
TEST(ToolPicture, EveryLayoutCombinesWithTheOtherOptions) {
  const std::string picture = fixture("alpha.rgba8.png");
  for (const img::Layout layout : img::kLayouts) {
    img::Options options;
    options.layout = layout;
    const std::string image = std::string("--image=") + img::layout_name(layout);
    const bool flips = !img::is_indexed(layout) && layout != img::Layout::bwr;
    std::vector<std::vector<std::string>> runs = {
        {image, "a.png"},
        {"--best", image, flips ? "--invert" : "--best", "a.png"},
        {"-q", image, "--name=logo", "a.png"},
        {image, "a.png", "b.png"},
        {image, "--background=#3366cc", "a.png"},
    };
    if (img::takes_threshold(layout)) {
      runs.push_back(
          {image, "--threshold=77", img::can_dither(layout) ? "--dither" : "--best", "a.png"});
      runs.push_back({image, "--threshold=auto", "a.png"});
    } else if (img::can_dither(layout)) {
      runs.push_back({image, "--dither", "a.png"});
    }
    if (img::takes_alpha(layout, 1)) {
      runs.push_back({image, "--alpha", "--background=white", "a.png"});
    }
    if (img::takes_alpha(layout, 8)) {
      runs.push_back({image, "--alpha=8", "a.png"});
    }
    for (const std::vector<std::string>& args : runs) {
      std::string shown;
      for (const std::string& a : args) {
        shown += a + " ";
      }
      SCOPED_TRACE(shown);
      const std::string dir = make_temp_dir();
      write_file(dir + "/a.png", picture);
      write_file(dir + "/b.png", picture);
      img::Options o = options;
      bool best = false;
      bool quiet = false;
      for (const std::string& a : args) {
        o.invert = o.invert || a == "--invert";
        o.dither = o.dither || a == "--dither";
        o.threshold = a == "--threshold=77" ? 77 : o.threshold;
        o.auto_threshold = o.auto_threshold || a == "--threshold=auto";
        o.alpha = a == "--alpha" ? 1 : a == "--alpha=8" ? 8 : o.alpha;
        o.background = a == "--background=white"     ? 0xFFFFFF
                       : a == "--background=#3366cc" ? 0x3366CC
                                                     : o.background;
        best = best || a == "--best";
        quiet = quiet || a == "-q";
      }
      const img::Converted c = converted(picture, o);
      const Bytes stream = best ? best_encode(c.bytes) : encode(c.bytes);
      const RunResult r = run_binary(MIVO_BINARY, dir, args);
      EXPECT_EQ(r.status, 0);
      const std::string lines = conversion_line(c, layout, o.auto_threshold) +
                                success_lines(stream.size(), c.bytes.size());
      const bool several = args.back() == "b.png";
      std::string console = lines;
      if (several) {
        console = name_line("a.png");
        console += lines;
        console += name_line("b.png");
        console += lines;
      }
      EXPECT_EQ(r.out, quiet ? "" : printed(console));
      for (const char* name : {"a.png", several ? "b.png" : "a.png"}) {
        EXPECT_EQ(read_file(dir + "/" + name + ".enc"), as_text(stream));
        EXPECT_EQ(read_file(dir + "/" + name + ".dec"), as_text(c.bytes));
      }
      if (quiet) {
        const std::string header = read_file(dir + "/a.png.h").value_or("");
        EXPECT_NE(header.find("#define logo_WIDTH 13u"), std::string::npos) << header;
      }
    }
  }
}

// -O takes every output of a picture, its preview too.
TEST(ToolPicture, AnOutputFolderTakesThePreviewToo) {
  const std::string dir = make_temp_dir();
  const std::string picture = fixture("two.palette1.png");
  write_file(dir + "/a.png", picture);
  ASSERT_TRUE(make_folder(dir + "/out"));
  const RunResult r =
      run_binary(MIVO_BINARY, dir, {"--image=mono-xbm", "--preview", "-O", "out", "a.png"});
  EXPECT_EQ(r.status, 0);
  img::Options o;
  o.layout = img::Layout::mono_xbm;
  EXPECT_EQ(read_file(dir + "/out/a.png.dec"), as_text(converted(picture, o).bytes));
  EXPECT_EQ(folder_entries(dir + "/out"),
            (std::vector<std::string>{"a.png.dec", "a.png.enc", "a.png.preview.png", "a.png.txt"}));
  EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{"a.png", "out"}));
}

// A file that is no picture, or a damaged or too large one, or none: its
// line, status 1, and nothing written, not even over older outputs.
TEST(ToolPicture, ARefusedPictureWritesNothing) {
  const struct {
    const char* fixture;
    const char* line;
    // The reason on standard error, after "mivo: p.png: ".
    const char* reason;
  } cases[] = {
      {"refused.text.png", "変換中: 画像ファイルではありません\n",
       "not a PNG, BMP, GIF or JPEG file"},
      {"refused.cut.png", "変換中: 画像ファイルが壊れています\n",
       "the picture is damaged or cut short"},
      {"refused.many.png", "変換中: 画像が大きすぎます\n",
       "the picture is larger than 16384 pixels a side or 16777216 pixels in all"},
      {"refused.huge.gif", "変換中: 画像が大きすぎます\n",
       "the picture is larger than 16384 pixels a side or 16777216 pixels in all"},
      {"refused.cut.bmp", "変換中: 画像ファイルが壊れています\n",
       "the picture is damaged or cut short"},
      {"refused.jpeg.bmp", "変換中: 未対応の画像形式です\n",
       "not supported: BMP that holds a JPEG picture"},
      {nullptr, "変換中: 入力ファイルが開けません\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string dir = make_temp_dir();
    std::vector<std::string> before;
    if (c.fixture != nullptr) {
      write_file(dir + "/p.png", fixture(c.fixture));
      before.emplace_back("p.png");
    }
    // An older stream's files stay as they were: nothing has replaced it.
    write_file(dir + "/p.png.enc", "older");
    before.emplace_back("p.png.enc");
    const RunResult r =
        run_binary(MIVO_BINARY, dir, {"--image=rgb565", "--header", "--preview", "p.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, printed(c.line));
    EXPECT_EQ(r.err.rfind("mivo: p.png: " + std::string(c.reason), 0), 0u) << r.err;
    EXPECT_EQ(folder_entries(dir), before);
    EXPECT_EQ(read_file(dir + "/p.png.enc"), "older");
  }
}

// An 8-bit run-length encoded BMP as ImageMagick writes it by default
// (which the stage once called damaged) packs the bytes of the PNG it was
// made from.
TEST(ToolPicture, ARunLengthEncodedBmpConvertsAsItsPlainForm) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/p.bmp", fixture("colour.rle8.magick.bmp"));
  const RunResult r = run_binary(MIVO_BINARY, dir, {"--image=rgb565", "p.bmp"});
  img::Options o;
  o.layout = img::Layout::rgb565;
  const img::Converted c = converted(fixture("colour.palette8.png"), o);
  ASSERT_EQ(c.error, img::Error::none);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(conversion_line(c, o.layout) +
                           success_lines(encode(c.bytes).size(), c.bytes.size())));
  EXPECT_EQ(read_file(dir + "/p.bmp.dec"), as_text(c.bytes));
}

// A logo whose white background was made transparent came out black on
// black; drawn over white it packs as the logo on white does.
TEST(ToolPicture, ATransparentBackgroundIsDrawnOverTheBackgroundAsked) {
  img::Options o;
  o.layout = img::Layout::mono_rows;
  const img::Converted on_white = converted(fixture("logo_white.rgb8.png"), o);
  ASSERT_EQ(on_white.error, img::Error::none);
  const Bytes black(on_white.bytes.size(), 0);
  for (const auto& [args, want] :
       {std::pair<std::vector<std::string>, Bytes>{{"--image=mono-rows", "p.png"}, black},
        {{"--image=mono-rows", "--background=white", "p.png"}, on_white.bytes},
        {{"--image=mono-rows", "--background=#FFFFFF", "p.png"}, on_white.bytes}}) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/p.png", fixture("logo.rgba8.png"));
    const RunResult r = run_binary(MIVO_BINARY, dir, args);
    EXPECT_EQ(r.status, 0) << args[1];
    EXPECT_EQ(read_file(dir + "/p.png.dec"), as_text(want)) << args[1];
  }
  // The mask keeps the frame alone, after the colour bytes.
  const std::string dir = make_temp_dir();
  write_file(dir + "/p.png", fixture("logo.rgba8.png"));
  const RunResult r =
      run_binary(MIVO_BINARY, dir, {"--image=rgb565", "--alpha", "--header", "p.png"});
  EXPECT_EQ(r.status, 0);
  const std::string header = read_file(dir + "/p.png.h").value_or("");
  EXPECT_NE(header.find(text_mode("/* A 13 x 11 picture in rgb565, alpha mask. */\n")),
            std::string::npos)
      << header;
  EXPECT_NE(header.find(text_mode("#define p_png_ALPHA_OFFSET 286u\n")), std::string::npos)
      << header;
  const std::string dec = read_file(dir + "/p.png.dec").value_or("");
  ASSERT_EQ(dec.size(), 286u + 2 * 11);
  // Row 2: columns 2 to 10, bits 7 - 2 of the first byte and the next.
  EXPECT_EQ(Bytes(dec.begin() + 286 + 4, dec.begin() + 286 + 6), (Bytes{0x3F, 0xE0}));
}

// Light red lettering on white vanished into the white in a one-bit
// layout at the default threshold; Otsu's method finds a threshold that
// keeps it, which the conversion line says, and bwr draws it in red.
TEST(ToolPicture, LightRedLetteringShowsWithAThresholdOfItsOwnOrInRed) {
  const std::string sign = fixture("sign.rgb8.png");
  img::Options o;
  o.layout = img::Layout::mono_rows;
  const img::Converted plain = converted(sign, o);
  ASSERT_EQ(plain.error, img::Error::none);
  // Every pixel white, but the padding.
  for (std::size_t i = 0; i < plain.bytes.size(); ++i) {
    EXPECT_EQ(plain.bytes[i], i % 2 == 0 ? 0xFF : 0xF8) << i;
  }
  const std::string dir = make_temp_dir();
  write_file(dir + "/p.png", sign);
  const RunResult r =
      run_binary(MIVO_BINARY, dir, {"--image=mono-rows", "--threshold=auto", "p.png"});
  o.auto_threshold = true;
  const img::Converted chosen = converted(sign, o);
  EXPECT_GT(chosen.threshold, 146);
  EXPECT_LE(chosen.threshold, 255);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(conversion_line(chosen, o.layout, true) +
                           success_lines(encode(chosen.bytes).size(), chosen.bytes.size())));
  // Row 2 is the T's bar, columns 2 to 10.
  EXPECT_EQ(chosen.bytes[4], 0xC0);
  EXPECT_EQ(chosen.bytes[5], 0x18);

  const RunResult red = run_binary(MIVO_BINARY, dir, {"--image=bwr", "p.png"});
  EXPECT_EQ(red.status, 0);
  const std::string planes = read_file(dir + "/p.png.dec").value_or("");
  ASSERT_EQ(planes.size(), 2 * 22u);
  // No black ink anywhere; red ink (0) on the bar of the T.
  for (std::size_t i = 0; i < 22; ++i) {
    EXPECT_EQ(std::uint8_t(planes[i]), i % 2 == 0 ? 0xFF : 0xF8) << i;
  }
  EXPECT_EQ(std::uint8_t(planes[22 + 4]), 0xC0);
  EXPECT_EQ(std::uint8_t(planes[22 + 5]), 0x18);
}

#ifndef _WIN32
// A run of --image on a FIFO that a writer holds open: it hands over
// `start`, then, when `endless`, zeros until the reader leaves, and closes
// its end only once the run has ended. A run that waits for the end of
// the input waits for ever; a watchdog ends it.
struct FedRun {
  RunResult result;
  std::uint64_t written = 0;
};

FedRun run_on_fifo(const std::string& start, bool endless) {
  const std::string dir = make_temp_dir();
  const std::string pipe = dir + "/p.png";
  FedRun fed;
  if (mkfifo(pipe.c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo";
    return fed;
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  std::atomic<std::uint64_t> written{0};
  std::thread writer([&] {
    // A reader that leaves would end the test with SIGPIPE.
    sigset_t broken;
    sigemptyset(&broken);
    sigaddset(&broken, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken, nullptr);
    const int fd = open(pipe.c_str(), O_WRONLY);
    if (fd < 0) {
      return;
    }
    if (write(fd, start.data(), start.size()) == ssize_t(start.size())) {
      written += start.size();
      const std::vector<char> zeros(std::size_t(1) << 16, 0);
      ssize_t n = 0;
      while (endless && (n = write(fd, zeros.data(), zeros.size())) > 0) {
        written += std::uint64_t(n);
      }
    }
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return ended; });
    close(fd);
  });
  Running run(MIVO_BINARY, dir, {"--image=mono-rows", "p.png"});
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return ended; })) {
      kill(run.pid(), SIGKILL);
    }
  });
  fed.result = run.wait();
  {
    const std::lock_guard<std::mutex> lock(mutex);
    ended = true;
  }
  changed.notify_all();
  watchdog.join();
  // A writer still waiting for a reader is let go.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (reader >= 0) {
    close(reader);
  }
  fed.written = written;
  return fed;
}

// The first bytes of an input tell whether it is a picture before the rest
// is read, and a picture file is never read past the most it may hold: a
// regular file's size refuses it unread, a stream one byte past the limit.
TEST(ToolPicture, AnInputIsJudgedByItsFirstBytesAndItsSize) {
  const std::string not_an_image = "変換中: 画像ファイルではありません\n";
  const std::string too_large = "変換中: 画像が大きすぎます\n";
  const std::string larger = "mivo: p.png: the file is larger than 268435456 bytes";
  const std::string png_signature = "\x89PNG\r\n\x1a\n";
  // Sparse files: their size, not their bytes.
  const struct {
    std::string start;
    std::uint64_t size;
    std::string line;
    std::string reason;
  } files[] = {
      {"NOTANIMAGE", img::kMaxFileSize * 2, not_an_image, "mivo: p.png: not a PNG"},
      {png_signature, img::kMaxFileSize + 1, too_large, larger},
  };
  for (const auto& f : files) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/p.png", f.start);
    ASSERT_EQ(truncate((dir + "/p.png").c_str(), off_t(f.size)), 0);
    const RunResult r = run_binary(MIVO_BINARY, dir, {"--image=mono-rows", "p.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, printed(f.line));
    EXPECT_EQ(r.err.rfind(f.reason, 0), 0u) << r.err;
    EXPECT_EQ(folder_entries(dir), std::vector<std::string>{"p.png"});
  }
  // A device that never ends.
  const std::string dir = make_temp_dir();
  ASSERT_EQ(symlink("/dev/zero", (dir + "/p.png").c_str()), 0);
  const RunResult zero = run_binary(MIVO_BINARY, dir, {"--image=mono-rows", "p.png"});
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(zero.out, printed(not_an_image));
  EXPECT_EQ(folder_entries(dir), std::vector<std::string>{"p.png"});
  // A stream that is held open after its first bytes, and one that never
  // ends after a PNG's signature: the reader leaves having taken at most
  // the limit and one byte, and what the pipe held.
  const FedRun held = run_on_fifo("NOTANIMAGE", false);
  EXPECT_EQ(held.result.status, 1);
  EXPECT_EQ(held.result.out, printed(not_an_image));
  const FedRun endless = run_on_fifo(png_signature, true);
  EXPECT_EQ(endless.result.status, 1);
  EXPECT_EQ(endless.result.out, printed(too_large));
  EXPECT_EQ(endless.result.err.rfind(larger, 0), 0u) << endless.result.err;
  EXPECT_GT(endless.written, img::kMaxFileSize);
  EXPECT_LE(endless.written, img::kMaxFileSize + 1 + (std::uint64_t(1) << 20));
}
#endif

// A preview that cannot be written fails the decompression's line, after
// NAME.dec, from which it is drawn, stands.
TEST(ToolPicture, APreviewThatCannotBeWrittenFailsTheRun) {
  const std::string dir = make_temp_dir();
  const std::string picture = fixture("colour.rgb8.png");
  write_file(dir + "/p.png", picture);
  ASSERT_TRUE(make_folder(dir + "/p.png.preview.png"));
  const RunResult r = run_binary(MIVO_BINARY, dir, {"--image=rgb332", "--preview", "p.png"});
  img::Options o;
  o.layout = img::Layout::rgb332;
  const img::Converted c = converted(picture, o);
  const Bytes stream = encode(c.bytes);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printed(conversion_line(c, o.layout) + "圧縮中: " + size_line(stream.size()) +
                           "CSV化: 完了\n解凍中: 出力ファイルが開けません\n"));
  EXPECT_EQ(read_file(dir + "/p.png.dec"), as_text(c.bytes));
  EXPECT_TRUE(is_folder(dir + "/p.png.preview.png"));
}

// A picture whose converted bytes pack into more: the warning compares the
// stream with those bytes, which is what it says, not with the file.
TEST(ToolPicture, AGrowthWarningNamesTheConvertedPicture) {
  const std::string dir = make_temp_dir();
  // Pixels of rgb332 with no repeat within the history: the stream is
  // larger than the 256 bytes they convert into, and smaller than the
  // PNG file.
  const Bytes pixels = distinct_bytes(256);
  Bytes png;
  ASSERT_EQ(img::preview_png(pixels.data(), pixels.size(), 16, 16, img::Layout::rgb332, png),
            img::Error::none);
  write_file(dir + "/noise.png", as_text(png));
  const RunResult r = run_binary(MIVO_BINARY, dir, {"--image=rgb332", "noise.png"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir + "/noise.png.dec"), as_text(pixels));
  const std::size_t stream = read_file(dir + "/noise.png.enc").value_or("").size();
  ASSERT_GT(stream, pixels.size());
  EXPECT_EQ(r.err, text_mode("mivo: noise.png: warning: the stream is " +
                             percent_more(stream, pixels.size()) +
                             "% larger than the converted picture\n"));
}

}  // namespace
