// Runs the built tool in a folder of its own and records what it did.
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

// Whether anything, even a dangling link, stands at `path`.
bool exists(const std::string& path);
#endif
