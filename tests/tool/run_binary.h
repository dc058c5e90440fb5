/* SPDX-License-Identifier: MIT */
// Runs the built tool in a folder of its own and records what it did.
// Paths and arguments are UTF-8; on Windows they reach the system as UTF-16,
// as the names a user sees in Explorer and types into a console.
#ifndef MIVO_TESTS_RUN_BINARY_H
#define MIVO_TESTS_RUN_BINARY_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh, empty folder under the test's temporary directory.
std::string make_temp_dir();

struct Launch {
  // Variables added to the environment, or replacing it.
  std::vector<std::pair<std::string, std::string>> env;
  // When not 0, a write beyond this many bytes of any file fails, as on a
  // full disk; what the tool prints stays well below it. Not on Windows.
  std::uint64_t file_size_limit = 0;
#ifdef _WIN32
  // A console of its own, which console events can be sent to, rather
  // than none.
  bool own_console = false;
#else
  // Signals the tool starts with ignored, as under nohup.
  std::vector<int> ignored_signals;
#endif
};

// The tool started in `dir`, running while the test watches it.
class Running {
 public:
  Running(const std::string& binary, const std::string& dir, const std::vector<std::string>& args,
          const Launch& launch = {});
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  // Waits for a run nobody waited for.
  ~Running();

  // What it has printed so far.
  std::string out() const;
  // Waits for the end of the run. The status of a run a signal ended is
  // 128 plus the signal's number, as a shell gives it.
  RunResult wait();

#ifdef _WIN32
  unsigned long process_id() const { return process_id_; }
#else
  int pid() const { return pid_; }
#endif

 private:
  std::string out_path_;
  std::string err_path_;
#ifdef _WIN32
  void* process_ = nullptr;
  void* thread_ = nullptr;
  unsigned long process_id_ = 0;
#else
  int pid_ = -1;
#endif
  bool waited_ = false;
};

// Runs `binary` with `args` in `dir` to its end.
RunResult run_binary(const std::string& binary, const std::string& dir,
                     const std::vector<std::string>& args, const Launch& launch = {});

// The names in a folder, sorted.
std::vector<std::string> folder_entries(const std::string& dir);

// The bytes of a file, or nothing when it does not exist or is no file.
std::optional<std::string> read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// A file of `size` zero bytes that takes no room on the disk where the file
// system allows.
void write_sparse_file(const std::string& path, std::uint64_t size);
void remove_file(const std::string& path);

// Makes one folder; false if it cannot.
bool make_folder(const std::string& path);

// Whether anything, even a dangling link, stands at `path`.
bool exists(const std::string& path);
bool is_folder(const std::string& path);

// Whether a program's narrow arguments can carry `utf8` unchanged. They are
// in the ANSI code page on Windows (932 on a Japanese system) and bytes
// elsewhere.
bool narrow_arguments_can_hold(const std::string& utf8);

#endif
