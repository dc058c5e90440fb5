// SPDX-License-Identifier: MIT
// What a hostile user meets: a run ended by a signal at each rename and
// close, two runs on one name at once and the lock that orders them,
// outputs of a private input, and a console that takes no lines. Only
// where the system provides the means (POSIX shells, strace).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>
#include <cstdlib>
#include <random>

#include "drive.h"
#include "encoder.h"
#include "expected_output.h"
#include "run_binary.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

// Runs a shell command; its status as a shell gives it.
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

const std::string kTool = quoted(MIVO_BINARY);

std::string random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) {
    c = char(rng());
  }
  return s;
}

// Checks that each of a.txt, a.h and a.dec in `dir` that stands was made
// from the a.enc that stands, the header's array as long as the stream,
// and that the header never stands without the listing.
void expect_a_consistent_set(const std::string& dir, const std::string& input) {
  const std::optional<std::string> enc = read_file(dir + "/a.enc");
  const std::optional<std::string> txt = read_file(dir + "/a.txt");
  const std::optional<std::string> h = read_file(dir + "/a.h");
  const std::optional<std::string> dec = read_file(dir + "/a.dec");
  if (!enc) {
    EXPECT_FALSE(txt || h || dec) << "outputs without their stream";
    return;
  }
  const Bytes stream = to_bytes(*enc);
  if (txt) {
    EXPECT_EQ(*txt, listing_of(stream));
  }
  if (h) {
    EXPECT_TRUE(txt) << "a header without its listing";
    const std::string listing = listing_of(stream);
    EXPECT_NE(h->find("a[" + std::to_string(stream.size()) + "]"), std::string::npos);
    EXPECT_NE(h->find(listing.substr(listing.find('\n') + 1)), std::string::npos);
  }
  if (dec) {
    EXPECT_EQ(*dec, input);
  }
}

// Every rename and every close of a run with --header in turn carries a
// signal: a catchable one leaves the listing and the header both or
// neither, and SIGKILL at most the listing without the header, never the
// reverse; what stands always belongs to the stream that stands.
TEST(Robustness, ASignalAtAnyRenameOrCloseLeavesFilesThatBelongTogether) {
  if (shell("command -v strace >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  const std::string input = random_bytes(100000, 1);
  for (const char* call : {"rename", "close"}) {
    for (const char* signal : {"SIGTERM", "SIGINT", "SIGKILL"}) {
      for (int when = 1; when <= 12; ++when) {
        SCOPED_TRACE(std::string(call) + " " + signal + " " + std::to_string(when));
        const std::string dir = make_temp_dir();
        write_file(dir + "/a", input);
        const int status =
            // A sanitized build's leak check cannot run under a tracer.
            shell("cd " + quoted(dir) +
                  " && ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e trace=" + call +
                  " -e inject=" + call + ":signal=" + signal + ":when=" + std::to_string(when) +
                  " " + kTool + " -q --header a >/dev/null 2>&1");
        EXPECT_TRUE(status == 0 || status >= 128) << status;
        expect_a_consistent_set(dir, input);
        const bool caught = std::string(signal) != "SIGKILL";
        if (caught) {
          EXPECT_EQ(exists(dir + "/a.txt"), exists(dir + "/a.h"));
          for (const std::string& entry : folder_entries(dir)) {
            EXPECT_NE(entry.rfind(".mivo-", 0), 0u) << entry;
          }
        }
      }
    }
  }
}

// Two runs on one name, one of them --best, started together again and
// again: the second waits for the first, so both succeed and leave every
// file, all of the stream that stands.
TEST(Robustness, TwoRunsOnOneNameLeaveOneConsistentSet) {
  const std::string input = random_bytes(100000, 2) + std::string(50000, 'z');
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const std::string dir = make_temp_dir();
    write_file(dir + "/a", input);
    std::string race = "cd ";
    race.append(quoted(dir)).append(" && { (").append(kTool);
    race.append(" -q --header a >/dev/null 2>&1; echo $? >first) & (").append(kTool);
    race.append(" -q --best --header ./a >/dev/null 2>&1; echo $? >second) & wait; }");
    const int status = shell(race);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_file(dir + "/first"), "0\n");
    EXPECT_EQ(read_file(dir + "/second"), "0\n");
    for (const char* name : {"a.enc", "a.txt", "a.h", "a.dec"}) {
      EXPECT_TRUE(exists(dir + "/" + name)) << name;
    }
    expect_a_consistent_set(dir, input);
  }
}

// The lock that makes them take turns is the output folder's, however the
// folder is spelt: while a run is in its compression, held there by an
// input the test has not finished feeding, the folder cannot be locked
// under another of its names, and it can be once the run has ended. The
// lock leaves no file of its own.
TEST(Robustness, ARunHoldsItsOutputFolderLockedUntilItEnds) {
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(make_folder(dir + "/in") && make_folder(dir + "/out"));
  const std::string fifo = dir + "/in/a";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Running run(MIVO_BINARY, dir, {"-q", "-O", "out", "in/a"});
  // Returns once the run has opened its input, which it does with the
  // lock held.
  const int feed = open(fifo.c_str(), O_WRONLY);
  const int folder = open((dir + "/in/../out/.").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_GE(feed, 0);
  EXPECT_GE(folder, 0);
  if (folder >= 0) {
    EXPECT_NE(flock(folder, LOCK_EX | LOCK_NB), 0) << "the folder is not locked";
    EXPECT_EQ(errno, EWOULDBLOCK);
  }
  if (feed >= 0) {
    EXPECT_EQ(write(feed, "abcabc", 6), 6);
    close(feed);
  }
  const RunResult r = run.wait();
  EXPECT_EQ(r.status, 0);
  if (folder >= 0) {
    EXPECT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0) << "the lock outlived the run";
    close(folder);
  }
  EXPECT_EQ(folder_entries(dir + "/out"), (std::vector<std::string>{"a.dec", "a.enc", "a.txt"}));
  EXPECT_EQ(read_file(dir + "/out/a.dec"), "abcabc");
}

// Outputs are no more readable than what they are made from.
TEST(Robustness, OutputsTakeThePermissionsOfTheirInput) {
  for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444)}) {
    SCOPED_TRACE(mode);
    const std::string dir = make_temp_dir();
    write_file(dir + "/a", "abcabcabcabcabc");
    ASSERT_EQ(chmod((dir + "/a").c_str(), mode), 0);
    std::string run = "cd ";
    run.append(quoted(dir)).append(" && umask 022 && ").append(kTool);
    run.append(" -q --header a && mv a.enc b.enc && ").append(kTool).append(" -q -d b.enc");
    ASSERT_EQ(shell(run), 0);
    for (const char* name : {"a.txt", "a.h", "a.dec", "b.enc", "b"}) {
      struct stat info = {};
      ASSERT_EQ(stat((dir + "/" + name).c_str(), &info), 0) << name;
      EXPECT_EQ(info.st_mode & 0777, mode) << name;
    }
  }
}

// As GNU tools do: lines that cannot be written fail the run, whose files
// are made as usual and hold nothing of what was meant for the console.
TEST(Robustness, LostConsoleLinesFailTheRun) {
  const struct {
    const char* what;
    const char* redirection;
    const char* reason;
  } cases[] = {
      {"a full disk", ">/dev/full", "No space left on device"},
      {"a closed standard output", ">&-", "Bad file descriptor"},
  };
  const std::string input = "abcdefghabcdefgh";
  const Bytes stream = encode(to_bytes(input));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = make_temp_dir();
    write_file(dir + "/data.bin", input);
    EXPECT_EQ(shell("cd " + quoted(dir) + " && " + kTool + " data.bin " + c.redirection + " 2>err"),
              1);
    EXPECT_EQ(read_file(dir + "/err"), "mivo: standard output: " + std::string(c.reason) + "\n");
    EXPECT_EQ(read_file(dir + "/data.bin.enc"), as_text(stream));
    EXPECT_EQ(read_file(dir + "/data.bin.txt"), listing_of(stream));
    EXPECT_EQ(read_file(dir + "/data.bin.dec"), input);
  }
}

}  // namespace
#endif
