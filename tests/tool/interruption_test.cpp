// SPDX-License-Identifier: MIT
// Ends a running tool with a real signal in the middle of a phase and
// checks every file it leaves: the outputs of the phases that completed,
// and nothing else, neither the output being written nor its temporary
// file, nor an older file that does not belong to the stream that stands;
// and that the line the signal cut ends with its line end.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>

#include "drive.h"
#include "expected_output.h"
#include "run_binary.h"

namespace {

enum class Phase { compression, listing, decompression };

// Every phase of a sparse input this large lasts long enough to be caught
// in the middle of, even in an optimized build; making it costs nothing.
constexpr std::uint64_t kLargeSize = std::uint64_t(16) << 20;
const char* const kLarge = "large.bin";

const Bytes& large_stream() {
  static const Bytes stream = encode(Bytes(kLargeSize, 0));
  return stream;
}

// A small input comes through a pipe that the test holds open, so that the
// compression waits for more of it for as long as the test needs.
const char* const kSmall = "small.bin";
const char* const kSmallBytes = "abc";

// What the tool has printed when it is in `phase` of the large input, after
// packing `before` (each holding "abc"); the compression of the small input
// prints the same.
std::string printed_until(const std::vector<std::string>& before, Phase phase,
                          const char* input = kLarge) {
  std::string lines;
  for (const std::string& name : before) {
    lines += name_line(name) + success_lines(4, 3);
  }
  if (!before.empty()) {
    lines += name_line(input);
  }
  lines += "圧縮中: ";
  if (phase != Phase::compression) {
    lines += size_line(large_stream().size()) + "CSV化: ";
  }
  if (phase == Phase::decompression) {
    lines += "完了\n解凍中: ";
  }
  return printed(lines);
}

// Every run starts with the files of an older run of the interrupted
// input beside it.
const char* const kOlder = "from an older run";

// The suffixes of a name's outputs, the header's when it is asked for.
std::vector<std::string> suffixes(bool header) {
  std::vector<std::string> all{".enc", ".txt", ".dec"};
  if (header) {
    all.emplace_back(".h");
  }
  return all;
}

void write_older_files(const std::string& dir, const std::string& input, bool header) {
  for (const std::string& suffix : suffixes(header)) {
    write_file((dir + "/").append(input).append(suffix), kOlder);
  }
}

// The files that stand once `phase` of the input has begun: the inputs,
// every complete output, and the older files of the input while its older
// stream has not been replaced (the compression removes that one as it
// begins).
std::vector<std::string> complete_files(const std::vector<std::string>& before, Phase phase,
                                        const char* input = kLarge, bool header = false) {
  std::vector<std::string> files{input};
  for (const std::string& name : before) {
    for (const std::string& suffix : suffixes(header)) {
      files.push_back(name + suffix);
    }
    files.push_back(name);
  }
  const std::string in = input;
  if (phase == Phase::compression) {
    for (const std::string& suffix : suffixes(header)) {
      if (suffix != ".enc") {
        files.push_back(in + suffix);
      }
    }
  } else {
    files.push_back(in + ".enc");
  }
  if (phase == Phase::decompression) {
    files.push_back(in + ".txt");
    if (header) {
      files.push_back(in + ".h");
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

const char* const kSuffixes[] = {".enc", ".txt", ".dec"};

// Whether the folder holds the files `complete` and beside them only
// temporary ones, at least one: the phase's output is being written.
bool writing(const std::string& dir, const std::vector<std::string>& complete) {
  const std::vector<std::string> entries = folder_entries(dir);
  std::vector<std::string> others;
  std::set_difference(entries.begin(), entries.end(), complete.begin(), complete.end(),
                      std::back_inserter(others));
  return entries.size() == complete.size() + others.size() && !others.empty() &&
         std::all_of(others.begin(), others.end(),
                     [](const std::string& name) { return name.rfind(".mivo-", 0) == 0; });
}

// Waits until the tool has printed `expected` and the folder holds the
// files `complete` and the temporary ones of the phase; false when the run
// went past that point first.
bool wait_for_the_phase(const Running& run, const std::string& dir, const std::string& expected,
                        const std::vector<std::string>& complete) {
  for (;;) {
    const std::string out = run.out();
    if (out.size() > expected.size() || expected.compare(0, out.size(), out) != 0) {
      return false;
    }
    if (out == expected && writing(dir, complete)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void expect_complete_outputs(const std::string& dir, const std::vector<std::string>& before,
                             Phase phase, const char* input) {
  const Bytes stream = encode(to_bytes("abc"));
  for (const std::string& name : before) {
    const std::string packed = (dir + "/").append(name);
    EXPECT_EQ(read_file(packed + ".enc"), as_text(stream)) << name;
    EXPECT_EQ(read_file(packed + ".txt"), listing_of(stream)) << name;
    EXPECT_EQ(read_file(packed + ".dec"), "abc") << name;
  }
  const std::string in = (dir + "/").append(input);
  if (phase == Phase::compression) {
    // The older stream is gone, and what was made from it stays.
    EXPECT_EQ(read_file(in + ".txt"), kOlder);
    EXPECT_EQ(read_file(in + ".dec"), kOlder);
    return;
  }
  EXPECT_EQ(read_file(in + ".enc"), as_text(large_stream()));
  if (phase == Phase::decompression) {
    EXPECT_EQ(read_file(in + ".txt"), listing_of(large_stream()));
  }
  EXPECT_NE(read_file(in + ".h"), kOlder);
}

struct Interruption {
  const char* name;
  // A signal, or on Windows a console event.
  int signal;
  Phase phase;
  // Names packed before the input.
  std::vector<std::string> before;
  // The small input through a pipe rather than the large one; only its
  // compression can be caught.
  bool small = false;
  // With --header.
  bool header = false;
};

void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32

// Console events reach every process attached to the console, this test
// too once it attaches; a handler of its own, unlike ignoring them, is not
// passed on to the tools it starts later.
BOOL WINAPI swallow(DWORD /*event*/) { return TRUE; }

// Sends `event` to the tool's console, as a key typed there would; false
// when the system cannot.
bool interrupt(const Running& run, int event) {
  static const BOOL swallowing = SetConsoleCtrlHandler(swallow, TRUE);
  FreeConsole();
  const bool sent = swallowing != FALSE && AttachConsole(run.process_id()) != FALSE &&
                    GenerateConsoleCtrlEvent(DWORD(event), 0) != FALSE;
  FreeConsole();
  return sent;
}

// The status of a process that a console event ended.
int status_after(int /*event*/) { return int(STATUS_CONTROL_C_EXIT); }

Launch with_console() {
  Launch launch;
  launch.own_console = true;
  return launch;
}

// Ctrl-C only. The tool treats Ctrl-Break and the closing of its console
// as it treats Ctrl-C, but neither can be provoked under Wine, where these
// tests run: Wine refuses to send Ctrl-Break (GenerateConsoleCtrlEvent
// fails with ERROR_INVALID_HANDLE), and the console it makes for the tool
// has no window that could be closed.
const Interruption kInterruptions[] = {
    {"CtrlCDuringCompression", CTRL_C_EVENT, Phase::compression, {}},
    {"CtrlCDuringListing", CTRL_C_EVENT, Phase::listing, {}},
    {"CtrlCDuringDecompression", CTRL_C_EVENT, Phase::decompression, {}},
    {"CtrlCInTheSecondFileKeepsTheFirst", CTRL_C_EVENT, Phase::listing, {"first.bin"}},
    {"CtrlCDuringTheListingAndTheHeader", CTRL_C_EVENT, Phase::listing, {}, false, true},
};

#else

bool interrupt(const Running& run, int signal) { return kill(run.pid(), signal) == 0; }

// As a shell reports it.
int status_after(int signal) { return 128 + signal; }

Launch with_console() { return {}; }

const Interruption kInterruptions[] = {
    {"InterruptDuringCompression", SIGINT, Phase::compression, {}},
    {"TerminateDuringListing", SIGTERM, Phase::listing, {}},
    {"HangUpDuringDecompression", SIGHUP, Phase::decompression, {}},
    {"InterruptTheSecondFileKeepsTheFirst", SIGINT, Phase::listing, {"first.bin"}},
    {"TerminateTheThirdFileDuringCompression", SIGTERM, Phase::compression, {"a.bin", "b.bin"}},
    {"InterruptASmallInputDuringCompression", SIGINT, Phase::compression, {}, true},
    {"HangUpASmallSecondFileKeepsTheFirst", SIGHUP, Phase::compression, {"first.bin"}, true},
    {"InterruptTheListingAndTheHeader", SIGINT, Phase::listing, {}, false, true},
    {"TerminateTheDecompressionAfterTheHeader",
     SIGTERM,
     Phase::decompression,
     {"first.bin"},
     false,
     true},
};

// Holds the small input's pipe open for writing, with its bytes in it.
class HeldPipe {
 public:
  explicit HeldPipe(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) == 0) {
      // Read and write, so that opening it waits for no reader.
      fd_ = open(path.c_str(), O_RDWR);
    }
    if (fd_ >= 0 && write(fd_, kSmallBytes, 3) != 3) {
      close(fd_);
      fd_ = -1;
    }
  }
  HeldPipe(const HeldPipe&) = delete;
  HeldPipe& operator=(const HeldPipe&) = delete;
  ~HeldPipe() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

#endif

class InterruptedRun : public testing::TestWithParam<Interruption> {};

// The tool is paused where the signal is to find it, so that the phase
// cannot end first, and let go once the signal is on its way.
TEST_P(InterruptedRun, EndsAsTheSignalEndsItAndLeavesOnlyCompleteFiles) {
  const Interruption& c = GetParam();
  const std::string dir = make_temp_dir();
  std::vector<std::string> args;
  if (c.header) {
    args.emplace_back("--header");
  }
  for (const std::string& name : c.before) {
    write_file((dir + "/").append(name), "abc");
    args.push_back(name);
  }
  const char* const input = c.small ? kSmall : kLarge;
#ifndef _WIN32
  std::unique_ptr<HeldPipe> pipe;
  if (c.small) {
    pipe = std::make_unique<HeldPipe>((dir + "/").append(kSmall));
    ASSERT_TRUE(pipe->held());
  }
#endif
  if (!c.small) {
    write_sparse_file((dir + "/").append(kLarge), kLargeSize);
  }
  args.emplace_back(input);
  write_older_files(dir, input, c.header);
  const std::string expected = printed_until(c.before, c.phase, input);
  const std::vector<std::string> complete = complete_files(c.before, c.phase, input, c.header);

  Running run(MIVO_BINARY, dir, args, with_console());
  ASSERT_TRUE(wait_for_the_phase(run, dir, expected, complete))
      << "the phase ended before the test caught it: " << run.out();
  run.pause();
  // Mid-phase, the output exists under its temporary name only.
  EXPECT_EQ(run.out(), expected);
  const std::string output = (dir + "/").append(input) + kSuffixes[static_cast<int>(c.phase)];
  EXPECT_FALSE(exists(output));
  const bool sent = interrupt(run, c.signal);
#ifdef _WIN32
  // The system hands a console event to a thread it starts in the tool,
  // which may come after the paused thread would have finished the phase.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
#endif
  run.resume();
  const RunResult r = run.wait();
  ASSERT_TRUE(sent) << "the signal could not be sent";

  EXPECT_EQ(r.status, status_after(c.signal));
  EXPECT_EQ(r.out, expected + printed("\n"));
  // Only the warnings of the files of "abc" packed before.
  std::string warnings;
  for (const std::string& name : c.before) {
    warnings += grew(name, "33.3");
  }
  EXPECT_EQ(r.err, text_mode(warnings));
  // An interruption that comes while the last output is being renamed
  // into place waits until it stands, complete.
  std::vector<std::string> left = complete;
  if (c.phase == Phase::decompression && exists(output)) {
    EXPECT_EQ(read_file(output), std::string(kLargeSize, '\0'));
    left.push_back(std::string(input) + ".dec");
    std::sort(left.begin(), left.end());
  }
  EXPECT_EQ(folder_entries(dir), left);
  expect_complete_outputs(dir, c.before, c.phase, input);
}

INSTANTIATE_TEST_SUITE_P(Tool, InterruptedRun, testing::ValuesIn(kInterruptions),
                         [](const testing::TestParamInfo<Interruption>& info) {
                           return std::string(info.param.name);
                         });

#ifndef _WIN32

// As under nohup: a signal the tool started with ignored does not stop it.
TEST(Tool, ASignalIgnoredAtTheStartStaysIgnored) {
  const std::string dir = make_temp_dir();
  write_sparse_file(dir + "/" + kLarge, kLargeSize);
  write_older_files(dir, kLarge, false);
  Launch launch;
  launch.ignored_signals = {SIGHUP};
  Running run(MIVO_BINARY, dir, {kLarge}, launch);
  const std::string expected = printed_until({}, Phase::compression);
  ASSERT_TRUE(wait_for_the_phase(run, dir, expected, complete_files({}, Phase::compression)));
  ASSERT_EQ(kill(run.pid(), SIGHUP), 0);
  const RunResult r = run.wait();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(success_lines(large_stream().size(), kLargeSize)));
  EXPECT_EQ(folder_entries(dir),
            (std::vector<std::string>{kLarge, "large.bin.dec", "large.bin.enc", "large.bin.txt"}));
}

// Another program replaces NAME.enc while the run decodes the stream it
// wrote: the run fails, names why, and takes back the listing and the
// header it made, which would not belong beside the other stream.
TEST(Tool, AStreamReplacedDuringTheRunFailsItAndTakesBackItsFiles) {
  const std::string dir = make_temp_dir();
  // Four times the large input, so that its decoding lasts long enough to
  // be caught in.
  write_sparse_file(dir + "/" + kLarge, 4 * kLargeSize);
  Running run(MIVO_BINARY, dir, {"--header", kLarge});
  const std::string decoding = printed("CSV化: 完了\n解凍中: ");
  std::string out;
  for (int i = 0;
       i < 100000 && (out.size() < decoding.size() ||
                      out.compare(out.size() - decoding.size(), std::string::npos, decoding) != 0);
       ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    out = run.out();
  }
  run.pause();
  ASSERT_FALSE(exists(dir + "/large.bin.dec")) << "the run ended before the test caught it";
  const std::string packed = dir + "/" + kLarge + ".enc";
  write_file(dir + "/other", "another stream");
  ASSERT_EQ(std::rename((dir + "/other").c_str(), packed.c_str()), 0);
  run.resume();
  const RunResult r = run.wait();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, out + printed("圧縮ファイルが開けません\n"));
  EXPECT_EQ(r.err, "mivo: large.bin.enc: replaced by another program during this run\n");
  EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{kLarge, "large.bin.enc"}));
  EXPECT_EQ(read_file(packed), "another stream");
}

#endif

}  // namespace
