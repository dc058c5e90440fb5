// Ends a running tool with a real signal in the middle of a phase and
// checks every file it leaves: the outputs of the phases that completed,
// and nothing else, neither the output being written nor its temporary
// file.
#include <gtest/gtest.h>

#ifndef _WIN32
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

// Waits until the tool has printed `expected` and opened one file beyond
// `complete`, its temporary file; false when the run went past that point
// first.
bool wait_for_the_phase(const Running& run, const std::string& dir, const std::string& expected,
                        const std::vector<std::string>& complete) {
  for (;;) {
    const std::string out = run.out();
    if (out.size() > expected.size() || expected.compare(0, out.size(), out) != 0) {
      return false;
    }
    if (out == expected && folder_entries(dir).size() == complete.size() + 1) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void expect_complete_outputs(const std::string& dir, const std::vector<std::string>& before,
                             Phase phase) {
  for (const std::string& name : before) {
    const Bytes stream = encode(to_bytes("abc"));
    EXPECT_EQ(read_file(dir + "/" + name + ".enc"), as_text(stream)) << name;
    EXPECT_EQ(read_file(dir + "/" + name + ".txt"), listing_of(stream)) << name;
    EXPECT_EQ(read_file(dir + "/" + name + ".dec"), "abc") << name;
  }
  const std::string large = dir + "/" + kLarge;
  if (phase != Phase::compression) {
    EXPECT_EQ(read_file(large + ".enc"), as_text(large_stream()));
  }
  if (phase == Phase::decompression) {
    EXPECT_EQ(read_file(large + ".txt"), listing_of(large_stream()));
  }
}

#ifndef _WIN32

struct Interruption {
  const char* name;
  int signal;
  Phase phase;
  // Names packed before the large input.
  std::vector<std::string> before;
};

void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

const Interruption kInterruptions[] = {
    {"InterruptDuringCompression", SIGINT, Phase::compression, {}},
    {"TerminateDuringListing", SIGTERM, Phase::listing, {}},
    {"HangUpDuringDecompression", SIGHUP, Phase::decompression, {}},
    {"InterruptTheSecondFileKeepsTheFirst", SIGINT, Phase::listing, {"first.bin"}},
    {"TerminateTheThirdFileDuringCompression", SIGTERM, Phase::compression, {"a.bin", "b.bin"}},
};

class SignalledRun : public testing::TestWithParam<Interruption> {};

// The tool is stopped where the signal is to find it, so that the phase
// cannot end first, and continued once the signal is pending.
TEST_P(SignalledRun, EndsWithTheSignalAndLeavesOnlyCompleteFiles) {
  const Interruption& c = GetParam();
  const std::string dir = make_temp_dir();
  std::vector<std::string> args;
  for (const std::string& name : c.before) {
    write_file(dir + "/" + name, "abc");
    args.push_back(name);
  }
  write_sparse_file(dir + "/" + kLarge, kLargeSize);
  args.emplace_back(kLarge);
  const std::string expected = printed_until(c.before, c.phase);
  const std::vector<std::string> complete = complete_files(c.before, c.phase);

  Running run(MIVO_BINARY, dir, args);
  ASSERT_TRUE(wait_for_the_phase(run, dir, expected, complete))
      << "the phase ended before the test caught it: " << run.out();
  ASSERT_EQ(kill(run.pid(), SIGSTOP), 0);
  // Mid-phase, the output exists under its temporary name only.
  EXPECT_EQ(run.out(), expected);
  const std::string output = dir + "/" + kLarge + kSuffixes[static_cast<int>(c.phase)];
  EXPECT_FALSE(exists(output));
  ASSERT_EQ(kill(run.pid(), c.signal), 0);
  ASSERT_EQ(kill(run.pid(), SIGCONT), 0);
  const RunResult r = run.wait();

  EXPECT_EQ(r.status, 128 + c.signal);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(folder_entries(dir), complete);
  expect_complete_outputs(dir, c.before, c.phase);
}

INSTANTIATE_TEST_SUITE_P(Tool, SignalledRun, testing::ValuesIn(kInterruptions),
                         [](const testing::TestParamInfo<Interruption>& info) {
                           return std::string(info.param.name);
                         });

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
