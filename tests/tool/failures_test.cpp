// SPDX-License-Identifier: MIT
// Runs in which a system call fails or carries a signal, one call at a
// time through strace, over older files of the same names: what the user
// had and what the run made must never be lost or mixed. Only where the
// system provides the means (POSIX shells, strace).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

bool have_strace() { return shell("command -v strace >/dev/null 2>&1") == 0; }

std::string random_text(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) {
    // Few letters, so that the stream holds matches too.
    c = char('a' + rng() % 6);
  }
  return s;
}

// The tool under strace in `dir` with `args`; `inject` is strace's
// injection, or empty for none. A sanitized build's leak check cannot run
// under a tracer.
std::string traced(const std::string& dir, const std::string& call, const std::string& inject,
                   const std::string& args, const std::string& log = "/dev/null") {
  std::string command = "cd " + quoted(dir) + " && ASAN_OPTIONS=detect_leaks=0 strace -o " + log +
                        " -e trace=" + call;
  if (!inject.empty()) {
    command += " -e inject=" + call + ":" + inject;
  }
  return command + " " + quoted(MIVO_BINARY) + " " + args + " >/dev/null 2>&1";
}

// How many times a run makes the system call `call`: the injection points
// to try. Each run must begin from the same files.
int calls_made(const std::string& dir, const std::string& call, const std::string& args) {
  const std::string log = make_temp_dir() + "/log";
  shell(traced(dir, call, "", args, quoted(log)));
  std::istringstream lines(read_file(log).value_or(""));
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    n += line.rfind(call + "(", 0) == 0 ? 1 : 0;
  }
  return n;
}

// What each injection point gets in turn: a failure, or a signal, which
// the call carries out first.
std::vector<std::string> injections(const std::string& call) {
  std::vector<std::string> all = {"error=EIO", "signal=SIGTERM", "signal=SIGINT", "signal=SIGHUP"};
  if (call == "write") {
    all.emplace_back("error=ENOSPC");
  }
  return all;
}

void expect_no_temporary(const std::string& dir) {
  for (const std::string& entry : folder_entries(dir)) {
    EXPECT_NE(entry.rfind(".mivo-", 0), 0u) << entry;
  }
}

// The calls a run makes on its files, under each name a system may give
// them.
const char* const kFileCalls[] = {"open",     "openat",    "read", "write",  "close",  "rename",
                                  "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat"};

// A decoding that fails or is interrupted at any call leaves the file it
// was to replace (-f) as it was, or, with no older file, nothing; one that
// succeeds leaves the decoded file. Never a temporary file.
TEST(Failures, ADecodeAtAnyFailingOrInterruptedCallKeepsTheOlderFileAndNoTemporary) {
  if (!have_strace()) {
    GTEST_SKIP() << "strace is not installed";
  }
  const std::string plain = random_text(70000, 3);
  const std::string stream = as_text(encode(to_bytes(plain)));
  const std::string older = "precious\n";
  const struct {
    const char* what;
    const char* args;
    bool has_older;
  } cases[] = {
      {"-f over an older file", "-q -d -f s.enc", true},
      {"a new file", "-q -d s.enc", false},
  };
  for (const auto& c : cases) {
    // A folder of its own for each run, so that what one leaves behind
    // is never blamed on the next.
    std::string dir;
    const auto reset = [&] {
      dir = make_temp_dir();
      write_file(dir + "/s.enc", stream);
      if (c.has_older) {
        write_file(dir + "/s", older);
      }
    };
    for (const char* call : kFileCalls) {
      reset();
      const int n = calls_made(dir, call, c.args);
      for (int when = 1; when <= n; ++when) {
        for (const std::string& inject : injections(call)) {
          SCOPED_TRACE(std::string(c.what) + ": " + call + " " + inject +
                       " when=" + std::to_string(when));
          reset();
          const int status =
              shell(traced(dir, call, inject + ":when=" + std::to_string(when), c.args));
          const std::optional<std::string> now = read_file(dir + "/s");
          if (status == 0) {
            EXPECT_EQ(now, plain);
          } else if (now != plain) {
            EXPECT_EQ(now, c.has_older ? std::optional<std::string>(older) : std::nullopt)
                << "status " << status;
          }
          expect_no_temporary(dir);
        }
      }
    }
  }
}

// The older file also outlasts a full disk, an output that is a folder,
// and a stream that is one.
TEST(Failures, AForcedDecodeThatCannotFinishKeepsTheFileItWasToReplace) {
  const std::string plain = random_text(70000, 4);
  const std::string dir = make_temp_dir();
  write_file(dir + "/s.enc", as_text(encode(to_bytes(plain))));
  write_file(dir + "/s", "precious\n");
  Launch full;
  full.file_size_limit = 30000;
  EXPECT_EQ(run_binary(MIVO_BINARY, dir, {"-q", "-d", "-f", "s.enc"}, full).status, 1);
  EXPECT_EQ(read_file(dir + "/s"), "precious\n");
  // A stream that is a folder opens on Linux and fails on its first read.
  ASSERT_TRUE(make_folder(dir + "/x.enc"));
  write_file(dir + "/x", "precious\n");
  const RunResult folder_stream = run_binary(MIVO_BINARY, dir, {"-d", "-f", "x.enc"});
  EXPECT_EQ(folder_stream.status, 1);
  EXPECT_EQ(read_file(dir + "/x"), "precious\n");
  // An output name that is a folder fails the phase before it writes.
  ASSERT_TRUE(make_folder(dir + "/t"));
  write_file(dir + "/t.enc", as_text(encode(to_bytes(plain))));
  const RunResult folder_output = run_binary(MIVO_BINARY, dir, {"-d", "-f", "t.enc"});
  EXPECT_EQ(folder_output.status, 1);
  EXPECT_EQ(folder_output.out, "解凍中: 出力ファイルが開けません\n");
  EXPECT_NE(folder_output.err.find("mivo: t: "), std::string::npos) << folder_output.err;
  EXPECT_TRUE(is_folder(dir + "/t"));
  expect_no_temporary(dir);
}

using Files = std::map<std::string, std::string>;

// The outputs that stand in `dir` under the names `base` + suffix.
Files outputs(const std::string& dir, const std::string& name) {
  Files files;
  for (const char* suffix : {".enc", ".txt", ".h", ".dec", ".preview.png"}) {
    std::string base = name;
    const std::optional<std::string> bytes = read_file(dir + "/" + base.append(suffix));
    if (bytes) {
      files[suffix] = *bytes;
    }
  }
  return files;
}

// Each unlink of a packing run over the outputs of an older input, one
// after another, fails or carries a signal: what stands is then some of
// the older set or of the new one, never a mix, never the header without
// its listing nor the preview without the bytes it was drawn from, and a
// run that reports success leaves the whole new set.
TEST(Failures, AFailureOrSignalAtAnyUnlinkLeavesFilesThatBelongTogether) {
  if (!have_strace()) {
    GTEST_SKIP() << "strace is not installed";
  }
  const std::string splash = read_file(MIVO_SPLASH).value_or("");
  ASSERT_GT(splash.size(), 62u);
  // The same picture with its last rows inverted: another stream, another
  // preview.
  std::string other_splash = splash;
  for (std::size_t i = other_splash.size() - 128; i < other_splash.size(); ++i) {
    other_splash[i] = char(~other_splash[i]);
  }
  const struct {
    const char* what;
    std::string args;
    std::string output_dir;
    std::string older_input;
    std::string input;
  } modes[] = {
      {"plain", "--header a", "", random_text(20000, 5), random_text(20000, 6)},
      {"-O", "-O out --header a", "out", random_text(20000, 7), random_text(20000, 8)},
      {"--image --preview", "--image=mono-rows --preview --header a", "", other_splash, splash},
  };
  for (const auto& m : modes) {
    // The two sets, each made by a run that nothing disturbs.
    const auto made = [&m](const std::string& input) {
      const std::string dir = make_temp_dir();
      if (!m.output_dir.empty()) {
        make_folder(dir + "/" + m.output_dir);
      }
      write_file(dir + "/a", input);
      EXPECT_EQ(shell("cd " + quoted(dir) + " && " + quoted(MIVO_BINARY) + " -q " + m.args), 0);
      return outputs(dir + "/" + m.output_dir, "a");
    };
    const Files older = made(m.older_input);
    const Files newer = made(m.input);
    ASSERT_EQ(older.size(), newer.size()) << m.what;
    for (const auto& [suffix, bytes] : newer) {
      ASSERT_NE(older.at(suffix), bytes) << m.what << " " << suffix;
    }
    // A folder of its own for each run, as one killed outright leaves its
    // temporary file behind.
    std::string dir;
    std::string out;
    const auto reset = [&] {
      dir = make_temp_dir();
      out = m.output_dir.empty() ? dir : dir + "/" + m.output_dir;
      make_folder(out);
      write_file(dir + "/a", m.input);
      for (const auto& [suffix, bytes] : older) {
        write_file(out + "/a" + std::string(suffix), bytes);
      }
    };
    for (const char* call : {"unlink", "unlinkat"}) {
      reset();
      const int n = calls_made(dir, call, "-q " + m.args);
      for (int when = 1; when <= n; ++when) {
        std::vector<std::string> all = injections(call);
        all.emplace_back("signal=SIGKILL");
        for (const std::string& inject : all) {
          SCOPED_TRACE(std::string(m.what) + ": " + call + " " + inject +
                       " when=" + std::to_string(when));
          reset();
          const int status =
              shell(traced(dir, call, inject + ":when=" + std::to_string(when), "-q " + m.args));
          const Files now = outputs(out, "a");
          const bool new_stream = now.count(".enc") != 0 && now.at(".enc") == newer.at(".enc");
          const Files& set = new_stream ? newer : older;
          for (const auto& [suffix, bytes] : now) {
            EXPECT_EQ(bytes, set.at(suffix))
                << suffix << " is not of the " << (new_stream ? "new" : "older") << " stream";
          }
          EXPECT_FALSE(now.count(".h") != 0 && now.count(".txt") == 0)
              << "a header without its listing";
          EXPECT_FALSE(now.count(".preview.png") != 0 && now.count(".dec") == 0)
              << "a preview without its bytes";
          if (status == 0) {
            EXPECT_EQ(now, newer);
          }
          if (inject != "signal=SIGKILL") {
            expect_no_temporary(out);
          }
        }
      }
    }
  }
}

}  // namespace
#endif
