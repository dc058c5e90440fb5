// SPDX-License-Identifier: MIT
// Ends a running tool with a real signal in the middle of a phase and
// checks every file it leaves: the outputs of the phases that completed,
// and nothing else, neither the output being written nor its temporary
// file.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

#include <algorithm>
#include <chrono>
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

// What the tool has printed when it is in `phase` of the large input, after
// packing `before` (each holding "abc").
std::string printed_until(const std::vector<std::string>& before, Phase phase) {
  std::string lines;
  for (const std::string& name : before) {
    lines += name_line(name) + success_lines(4, 3);
  }
  if (!before.empty()) {
    lines += name_line(kLarge);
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

// The files that stand once `phase` of the large input has begun: the
// inputs and every complete output.
std::vector<std::string> complete_files(const std::vector<std::string>& before, Phase phase) {
  std::vector<std::string> files{kLarge};
  for (const std::string& name : before) {
    files.insert(files.end(), {name, name + ".enc", name + ".txt", name + ".dec"});
  }
  if (phase != Phase::compression) {
    files.push_back(std::string(kLarge) + ".enc");
  }
  if (phase == Phase::decompression) {
    files.push_back(std::string(kLarge) + ".txt");
  }
  std::sort(files.begin(), files.end());
  return files;
}

const char* const kSuffixes[] = {".enc", ".txt", ".dec"};

// Waits until the tool has printed `expected` and opened a file beyond
// `complete`, a temporary one (the compression of a large input opens two:
// the decompression's output is written beside it); false when the run went
// past that point first.
bool wait_for_the_phase(const Running& run, const std::string& dir, const std::string& expected,
                        const std::vector<std::string>& complete) {
  for (;;) {
    const std::string out = run.out();
    if (out.size() > expected.size() || expected.compare(0, out.size(), out) != 0) {
      return false;
    }
    if (out == expected && folder_entries(dir).size() > complete.size()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void expect_complete_outputs(const std::string& dir, const std::vector<std::string>& before,
                             Phase phase) {
  const Bytes stream = encode(to_bytes("abc"));
  for (const std::string& name : before) {
    const std::string packed = (dir + "/").append(name);
    EXPECT_EQ(read_file(packed + ".enc"), as_text(stream)) << name;
    EXPECT_EQ(read_file(packed + ".txt"), listing_of(stream)) << name;
    EXPECT_EQ(read_file(packed + ".dec"), "abc") << name;
  }
  const std::string large = dir + "/" + kLarge;
  if (phase != Phase::compression) {
    EXPECT_EQ(read_file(large + ".enc"), as_text(large_stream()));
  }
  if (phase == Phase::decompression) {
    EXPECT_EQ(read_file(large + ".txt"), listing_of(large_stream()));
  }
}

struct Interruption {
  const char* name;
  // A signal, or on Windows a console event.
  int signal;
  Phase phase;
  // Names packed before the large input.
  std::vector<std::string> before;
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
    // The decompression of a large input runs beside the compression, and
    // after its line only the renaming of its complete output is left: it
    // is interrupted while the compression runs.
    {"CtrlCWhileTheDecompressionRunsBesideTheCompression", CTRL_C_EVENT, Phase::compression, {}},
    {"CtrlCInTheSecondFileKeepsTheFirst", CTRL_C_EVENT, Phase::listing, {"first.bin"}},
};

#else

bool interrupt(const Running& run, int signal) { return kill(run.pid(), signal) == 0; }

// As a shell reports it.
int status_after(int signal) { return 128 + signal; }

Launch with_console() { return {}; }

const Interruption kInterruptions[] = {
    {"InterruptDuringCompression", SIGINT, Phase::compression, {}},
    {"TerminateDuringListing", SIGTERM, Phase::listing, {}},
    // See the Windows cases.
    {"HangUpWhileTheDecompressionRunsBesideTheCompression", SIGHUP, Phase::compression, {}},
    {"InterruptTheSecondFileKeepsTheFirst", SIGINT, Phase::listing, {"first.bin"}},
    {"TerminateTheThirdFileDuringCompression", SIGTERM, Phase::compression, {"a.bin", "b.bin"}},
};

#endif

class InterruptedRun : public testing::TestWithParam<Interruption> {};

// The tool is paused where the signal is to find it, so that the phase
// cannot end first, and let go once the signal is on its way.
TEST_P(InterruptedRun, EndsAsTheSignalEndsItAndLeavesOnlyCompleteFiles) {
  const Interruption& c = GetParam();
  const std::string dir = make_temp_dir();
  std::vector<std::string> args;
  for (const std::string& name : c.before) {
    write_file((dir + "/").append(name), "abc");
    args.push_back(name);
  }
  write_sparse_file((dir + "/").append(kLarge), kLargeSize);
  args.emplace_back(kLarge);
  const std::string expected = printed_until(c.before, c.phase);
  const std::vector<std::string> complete = complete_files(c.before, c.phase);

  Running run(MIVO_BINARY, dir, args, with_console());
  ASSERT_TRUE(wait_for_the_phase(run, dir, expected, complete))
      << "the phase ended before the test caught it: " << run.out();
  run.pause();
  // Mid-phase, the output exists under its temporary name only.
  EXPECT_EQ(run.out(), expected);
  const std::string output = (dir + "/").append(kLarge) + kSuffixes[static_cast<int>(c.phase)];
  EXPECT_FALSE(exists(output));
  const bool sent = interrupt(run, c.signal);
  run.resume();
  const RunResult r = run.wait();
  ASSERT_TRUE(sent) << "the signal could not be sent";

  EXPECT_EQ(r.status, status_after(c.signal));
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(folder_entries(dir), complete);
  expect_complete_outputs(dir, c.before, c.phase);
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

#endif

}  // namespace
