// SPDX-License-Identifier: MIT
// Ends a running tool with a real signal in the middle of a phase and
// checks every file it leaves: the outputs of the phases that completed,
// and nothing else, neither the output being written nor its temporary
// file, nor an older file that does not belong to the stream that stands;
// and that the line the signal cut ends with its line end.
//
// The signal comes at a counted system call of the phase, which strace
// makes carry it, never after a pause: the phase cannot end before the
// signal arrives, however slow or loaded the machine. A Windows build runs
// under Wine, where no strace follows a Windows program's calls and
// nothing can hold the tool in its listing or decompression, which read
// only its own NAME.enc: a console event sent after a pause would race
// those phases. There only the compression is caught, of an input that a
// named pipe the test holds feeds.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#endif

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "drive.h"
#include "expected_output.h"
#include "run_binary.h"

namespace {

enum class Phase { compression, listing, decompression };

// Every phase of a sparse input this large reads its file in dozens of
// blocks, so that a read counted from either end of the phase falls in its
// middle; making it costs nothing.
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

#ifndef _WIN32

struct Interruption {
  const char* name;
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

// As a shell reports it.
int status_after(int signal) { return 128 + signal; }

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

// The path of strace, or empty when none is on the PATH.
std::string strace_program() {
  const char* const path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    end = end == std::string::npos ? dirs.size() : end;
    const std::string dir = dirs.substr(start, end - start);
    std::string program = (dir.empty() ? "." : dir) + "/strace";
    if (access(program.c_str(), X_OK) == 0) {
      return program;
    }
    start = end + 1;
  }
  return {};
}

// Where a signal is to find the tool: as it enters its `when`-th read of
// the file `source` (a full path).
struct Cue {
  std::string source;
  std::uint64_t when = 0;
};

// The arguments that run the tool with `args` under strace, which sends
// `signal` (a number or a name as strace takes it) at `cue` and logs the
// reads of the cue's file to `log`, each with the tool's process id.
std::vector<std::string> under_strace(const std::string& log, const Cue& cue,
                                      const std::string& signal,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> all{"-f",
                               "-o",
                               log,
                               "-P",
                               cue.source,
                               "-e",
                               "trace=read",
                               "-e",
                               "inject=read:signal=" + signal + ":when=" + std::to_string(cue.when),
                               "--",
                               MIVO_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// A sanitized build's leak check cannot run under a tracer.
Launch traced(Launch launch = {}) {
  const char* const asan = std::getenv("ASAN_OPTIONS");
  launch.env.emplace_back("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") +
                                              (asan != nullptr ? ":" : "") + "detect_leaks=0");
  return launch;
}

// The reads of a stream of `size` bytes: the listing reads NAME.enc in
// blocks of 32 KiB and the decompression in blocks of 64 KiB, each until a
// read finds the end.
std::uint64_t reads_of(std::uint64_t size, std::uint64_t block) { return size / block + 2; }

// Within `phase` of the input `input` in `dir`: the second read of the
// input for the compression and of NAME.enc for the listing; for the
// decompression, halfway through its reads of NAME.enc, which follow the
// listing's (and, with `header`, the pass before them that finds the
// header's in-place margin, in blocks of the same size). Neither count
// need be exact to the read: the middle of the phase is far from its ends.
Cue cue_for(const std::string& dir, const char* input, Phase phase, bool header = false) {
  // As the system names the tool's open files, which strace matches
  // against: a folder reached through a link goes by its own path.
  char* const real = realpath(dir.c_str(), nullptr);
  std::string path = real != nullptr ? std::string(real) : dir;
  std::free(real);
  path.append("/").append(input);
  const std::uint64_t size = large_stream().size();
  switch (phase) {
    case Phase::compression:
      return {path, 2};
    case Phase::listing:
      return {path + ".enc", 2};
    default:
      return {path + ".enc",
              (header ? 2 : 1) * reads_of(size, 1 << 15) + reads_of(size, 1 << 16) / 2};
  }
}

class InterruptedRun : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptedRun, EndsAsTheSignalEndsItAndLeavesOnlyCompleteFiles) {
  const std::string strace = strace_program();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is not installed";
  }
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
  std::unique_ptr<HeldPipe> pipe;
  if (c.small) {
    pipe = std::make_unique<HeldPipe>((dir + "/").append(kSmall));
    ASSERT_TRUE(pipe->held());
  } else {
    write_sparse_file((dir + "/").append(kLarge), kLargeSize);
  }
  args.emplace_back(input);
  write_older_files(dir, input, c.header);
  const std::string expected = printed_until(c.before, c.phase, input);
  const std::vector<std::string> complete = complete_files(c.before, c.phase, input, c.header);

  const RunResult r =
      run_binary(strace, dir,
                 under_strace(dir + ".strace", cue_for(dir, input, c.phase, c.header),
                              std::to_string(c.signal), args),
                 traced());
  EXPECT_EQ(r.status, status_after(c.signal));
  // The line the signal cut, ended; the phase it came in shows there.
  EXPECT_EQ(r.out, expected + printed("\n"));
  // Only the warnings of the files of "abc" packed before.
  std::string warnings;
  for (const std::string& name : c.before) {
    warnings += grew(name, "33.3");
  }
  EXPECT_EQ(r.err, text_mode(warnings));
  // Neither the output being written, nor its temporary file.
  EXPECT_EQ(folder_entries(dir), complete);
  expect_complete_outputs(dir, c.before, c.phase, input);
}

INSTANTIATE_TEST_SUITE_P(Tool, InterruptedRun, testing::ValuesIn(kInterruptions),
                         [](const testing::TestParamInfo<Interruption>& info) {
                           return std::string(info.param.name);
                         });

// As under nohup: a signal the tool started with ignored does not stop it.
TEST(Tool, ASignalIgnoredAtTheStartStaysIgnored) {
  const std::string strace = strace_program();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is not installed";
  }
  const std::string dir = make_temp_dir();
  write_sparse_file(dir + "/" + kLarge, kLargeSize);
  write_older_files(dir, kLarge, false);
  Launch launch;
  launch.ignored_signals = {SIGHUP};
  const RunResult r = run_binary(
      strace, dir,
      under_strace(dir + ".strace", cue_for(dir, kLarge, Phase::compression), "SIGHUP", {kLarge}),
      traced(launch));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, printed(success_lines(large_stream().size(), kLargeSize)));
  EXPECT_EQ(folder_entries(dir),
            (std::vector<std::string>{kLarge, "large.bin.dec", "large.bin.enc", "large.bin.txt"}));
}

// The process id of the tool once strace's log `log` shows it stopped, as
// strace logs a stop: "PID --- stopped by SIGSTOP ---". It stays stopped
// until it is sent SIGCONT, so looking again until the line is there
// cannot miss it.
int stopped_tool(const std::string& log) {
  const std::string stopped = " --- stopped by SIGSTOP ---";
  for (;;) {
    const std::string text = read_file(log).value_or("");
    const std::size_t at = text.find(stopped);
    if (at != std::string::npos) {
      const std::size_t line = text.rfind('\n', at);
      return std::atoi(text.c_str() + (line == std::string::npos ? 0 : line + 1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Another program replaces NAME.enc while the run decodes the stream it
// wrote: the run fails, names why, and takes back the listing and the
// header it made, which would not belong beside the other stream. The
// tool is stopped in the middle of its decompression by SIGSTOP at a
// counted read, and goes on once the stream is replaced.
TEST(Tool, AStreamReplacedDuringTheRunFailsItAndTakesBackItsFiles) {
  const std::string strace = strace_program();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is not installed";
  }
  const std::string dir = make_temp_dir();
  write_sparse_file(dir + "/" + kLarge, kLargeSize);
  const std::string log = dir + ".strace";
  Running run(strace, dir,
              under_strace(log, cue_for(dir, kLarge, Phase::decompression, true), "SIGSTOP",
                           {"--header", kLarge}),
              traced());
  const int tool = stopped_tool(log);
  ASSERT_GT(tool, 0);
  const std::string out = run.out();
  EXPECT_EQ(out, printed("圧縮中: " + size_line(large_stream().size()) + "CSV化: 完了\n解凍中: "));
  ASSERT_FALSE(exists(dir + "/large.bin.dec"));
  const std::string packed = dir + "/" + kLarge + ".enc";
  write_file(dir + "/other", "another stream");
  ASSERT_EQ(std::rename((dir + "/other").c_str(), packed.c_str()), 0);
  ASSERT_EQ(kill(tool, SIGCONT), 0);
  const RunResult r = run.wait();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, out + printed("圧縮ファイルが開けません\n"));
  EXPECT_EQ(r.err, "mivo: large.bin.enc: replaced by another program during this run\n");
  EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{kLarge, "large.bin.enc"}));
  EXPECT_EQ(read_file(packed), "another stream");
}

#else

// Console events reach every process attached to the console, this test
// too once it attaches; a handler of its own, unlike ignoring them, is not
// passed on to the tools it starts later.
BOOL WINAPI swallow(DWORD /*event*/) { return TRUE; }

// Sends Ctrl-C to the tool's console, as a key typed there would; false
// when the system cannot. (Wine refuses to send Ctrl-Break, and the
// console it makes has no window to close: Ctrl-C stands for all three.)
bool interrupt(const Running& run) {
  static const BOOL swallowing = SetConsoleCtrlHandler(swallow, TRUE);
  FreeConsole();
  const bool sent = swallowing != FALSE && AttachConsole(run.process_id()) != FALSE &&
                    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
  FreeConsole();
  return sent;
}

// Whether `dir` holds the files `complete` and beside them only temporary
// ones, at least one: the phase's output is being written.
bool writing(const std::string& dir, const std::vector<std::string>& complete) {
  const std::vector<std::string> entries = folder_entries(dir);
  std::vector<std::string> others;
  std::set_difference(entries.begin(), entries.end(), complete.begin(), complete.end(),
                      std::back_inserter(others));
  return entries.size() == complete.size() + others.size() && !others.empty() &&
         std::all_of(others.begin(), others.end(),
                     [](const std::string& name) { return name.rfind(".mivo-", 0) == 0; });
}

// The tool packs a pipe's bytes into the test's folder and waits at the
// pipe for more, in its compression, for as long as the test holds it:
// the test waits until it is there, which it cannot pass, and ends it with
// Ctrl-C. Only the outputs made before stand, its temporary file is gone.
TEST(Tool, CtrlCDuringTheCompressionOfAHeldInputLeavesOnlyCompleteFiles) {
  const std::string dir = make_temp_dir();
  const std::string input = dir.substr(dir.find_last_of('/') + 1);
  const std::string path = "\\\\.\\pipe\\" + input;
  const HANDLE pipe = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_OUTBOUND,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  write_older_files(dir, input, false);
  const std::string expected = printed_until({}, Phase::compression, input.c_str());
  // The input is no file of the folder.
  std::vector<std::string> complete = complete_files({}, Phase::compression, input.c_str());
  complete.erase(std::find(complete.begin(), complete.end(), input));
  Launch launch;
  launch.own_console = true;
  Running run(MIVO_BINARY, dir, {"-O", ".", path}, launch);
  // Returns once the tool has opened its input.
  const bool connected =
      ConnectNamedPipe(pipe, nullptr) != FALSE || GetLastError() == ERROR_PIPE_CONNECTED;
  DWORD wrote = 0;
  const bool fed =
      connected && WriteFile(pipe, kSmallBytes, 3, &wrote, nullptr) != FALSE && wrote == 3;
  bool there = false;
  while (fed && !there) {
    const std::string out = run.out();
    if (out.size() > expected.size() || expected.compare(0, out.size(), out) != 0) {
      break;
    }
    there = out == expected && writing(dir, complete);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool sent = there && interrupt(run);
  // Let go only once the run has ended: its end of the input would let
  // the phase finish.
  if (!sent) {
    CloseHandle(pipe);
  }
  const RunResult r = run.wait();
  if (sent) {
    CloseHandle(pipe);
  }
  ASSERT_TRUE(there) << "the tool did not wait at its input: " << r.out;
  ASSERT_TRUE(sent) << "the console event could not be sent";
  EXPECT_EQ(r.status, int(STATUS_CONTROL_C_EXIT));
  EXPECT_EQ(r.out, expected + printed("\n"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(folder_entries(dir), complete);
  expect_complete_outputs(dir, {}, Phase::compression, input.c_str());
}

#endif

}  // namespace
