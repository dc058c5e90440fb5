// SPDX-License-Identifier: MIT
#include "lookahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "drive.h"
#include "encoder.h"
#include "expected_output.h"

namespace {

namespace fs = std::filesystem;

// Bytes of their own for every file, with repeats, so that each stream is
// different and holds matches.
Bytes contents_of(std::size_t i) {
  Bytes b;
  for (std::size_t k = 0; b.size() < 40 * i; ++k) {
    b.push_back(std::uint8_t(i + k % (3 + i % 5)));
  }
  return b;
}

struct Folder {
  // Named after the test, and apart from a run of the same test in
  // another build.
  Folder() {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    do {
      path = fs::temp_directory_path() /
             ("mivo-" + test + "-" + std::to_string(std::random_device()()));
    } while (!fs::create_directory(path));
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name, const Bytes& bytes) const {
    const fs::path p = path / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
  }
  fs::path path;
};

Bytes bytes_of(const ByteBuffer& b) { return Bytes(b.data(), b.data() + b.size()); }

constexpr std::int64_t kLargest = 2000;

// Names that no thread may prepare, and why.
enum class Kind { packable, missing, folder, too_large, mangled };

// Every name gets what was packed from its own file, or nothing, in the
// order the tool takes them, however many threads there are. The tool
// dwells on each name, as when it writes its files, so that the threads
// run as far ahead as the slots let them: a thread that went further would
// overwrite a slot the tool still reads.
TEST(Lookahead, HandsEveryNameWhatWasPackedFromItsOwnFileInTurn) {
  const Folder folder;
  std::vector<Argument> names;
  std::vector<Kind> kinds;
  std::vector<Bytes> contents;
  for (std::size_t i = 0; i < 30; ++i) {
    const Kind kind = i % 7 == 3   ? Kind::missing
                      : i % 7 == 5 ? Kind::folder
                      : i == 13    ? Kind::too_large
                      : i == 20    ? Kind::mangled
                                   : Kind::packable;
    Bytes bytes = kind == Kind::too_large ? Bytes(kLargest, 'z') : contents_of(i);
    const std::string name = "input" + std::to_string(i);
    std::string path = (folder.path / name).string();
    if (kind == Kind::folder) {
      fs::create_directory(path);
    } else if (kind != Kind::missing) {
      path = folder.file(name, bytes);
    }
    names.push_back({path, kind != Kind::mangled});
    kinds.push_back(kind);
    contents.push_back(bytes);
  }
  for (const unsigned threads : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Lookahead lookahead(names, encode_step, kLargest, threads);
#ifdef _WIN32
    EXPECT_EQ(lookahead.threads(), 0u);
#else
    EXPECT_EQ(lookahead.threads(), threads);
#endif
    std::size_t prepared_names = 0;
    // With three threads the names after the 20th are never taken, as
    // when the tool stops early: the threads end without them.
    const std::size_t taken = threads == 3 ? 20 : names.size();
    for (std::size_t i = 0; i < taken; ++i) {
      SCOPED_TRACE(names[i].text);
      const Prepared* prepared = lookahead.take(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (kinds[i] != Kind::packable) {
        EXPECT_EQ(prepared, nullptr);
      } else if (prepared != nullptr) {
        ++prepared_names;
        const Bytes stream = encode(contents[i]);
        EXPECT_EQ(bytes_of(prepared->input), contents[i]);
        EXPECT_EQ(bytes_of(prepared->stream), stream);
        EXPECT_EQ(prepared->listing, listing_of(stream));
        EXPECT_EQ(bytes_of(prepared->unpacked), contents[i]);
      }
      lookahead.release(i);
    }
    // Without threads the tool packs every name itself; with them, names
    // are ready by their turns. How many depends on how the machine runs
    // the threads (the tool takes the first before a thread can, and a
    // busy machine may keep a thread from several more), which is for the
    // benchmark to show; here at least one must be.
    if (lookahead.threads() == 0) {
      EXPECT_EQ(prepared_names, 0u);
    } else {
      EXPECT_GT(prepared_names, 0u);
    }
  }
}

// The best encoder's stream is what the threads make for --best.
TEST(Lookahead, PacksWithTheEncoderItIsGiven) {
  const Folder folder;
  const Bytes run(300, 'q');
  const std::vector<Argument> names{{folder.file("run0", run), true},
                                    {folder.file("run1", run), true},
                                    {folder.file("run2", run), true}};
  Lookahead lookahead(names, encode_step_best, kLargest, 1);
  std::size_t prepared_names = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const Prepared* prepared = lookahead.take(i);
    if (prepared != nullptr) {
      ++prepared_names;
      EXPECT_EQ(bytes_of(prepared->stream), encode(run, whole(), encode_step_best));
      EXPECT_LT(prepared->stream.size(), encode(run).size());
    }
    lookahead.release(i);
  }
#ifndef _WIN32
  EXPECT_GT(prepared_names, 0u);
#endif
}

}  // namespace
