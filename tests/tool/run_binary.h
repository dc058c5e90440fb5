// Runs the built tool in a folder of its own and records what it did.
// Paths and arguments are UTF-8; on Windows they reach the system as UTF-16,
// as the names a user sees in Explorer and types into a console.
#ifndef MIVO_TESTS_RUN_BINARY_H
#define MIVO_TESTS_RUN_BINARY_H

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

// Runs `binary` with `args` in `dir`, with `env` added to the environment.
RunResult run_binary(const std::string& binary, const std::string& dir,
                     const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {});

// The bytes of a file, or nothing when it does not exist or is no file.
std::optional<std::string> read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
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
