// SPDX-License-Identifier: MIT
#include "run_binary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The helpers take paths as UTF-8 on every system; this conversion keeps names outside ASCII
// intact where the native form is wide.
fs::path native(const std::string& utf8) { return fs::u8path(utf8); }

// The folders make_temp_dir made, each removed with the files beside it
// that take its name and a dot (the captures, strace's logs) when the test
// program ends: a run of the suite makes thousands of them.
class TempDirs {
 public:
  TempDirs() = default;
  TempDirs(const TempDirs&) = delete;
  TempDirs& operator=(const TempDirs&) = delete;
  ~TempDirs() {
    for (const fs::path& dir : made_) {
      std::error_code ec;
      fs::remove_all(dir, ec);
      // Never a throw from here, which would end the program.
      const std::string prefix = dir.filename().generic_u8string() + ".";
      for (fs::directory_iterator e(dir.parent_path(), ec); !ec && e != fs::directory_iterator();
           e.increment(ec)) {
        if (e->path().filename().generic_u8string().rfind(prefix, 0) == 0) {
          std::error_code ignored;
          fs::remove_all(e->path(), ignored);
        }
      }
    }
  }
  void add(const fs::path& dir) { made_.push_back(dir); }

 private:
  std::vector<fs::path> made_;
};

TempDirs& temp_dirs() {
  static TempDirs dirs;
  return dirs;
}

// Files beside the run's folder that take what the tool prints, named
// afresh for every run. Wine closes an ended process's handles only some
// time after a wait for the process has returned, and carries out a
// removal of a file that is still open when its last handle closes, by
// the name: a later run in the same folder that took the same name again
// would lose its capture to the removal of the earlier one, and read
// nothing of what it printed.
std::string capture_path(const std::string& dir, const char* stream) {
  static unsigned runs = 0;
  return dir + "." + std::to_string(runs++) + "." + stream;
}

// Removes a capture once it has been read; a removal Wine carries out
// later is no failure of the run.
void remove_capture(const std::string& path) {
  std::error_code ec;
  fs::remove(native(path), ec);
}

}  // namespace

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& utf8) {
  // The first call only measures and validates. It returns 0 for an empty string as well as for an
  // error, so the check below tells them apart.
  const int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (n == 0 && !utf8.empty()) {
    throw std::runtime_error("not UTF-8: " + utf8);
  }
  std::wstring wide(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
  return wide;
}

// One argument as the C runtime splits a command line: quoted when it holds
// a blank or a quote, with backslashes doubled only before a quote.
std::wstring command_arg(const std::wstring& arg) {
  // An empty argument needs quotes too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    return arg;
  }
  std::wstring q = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two that stand for itself and one that escapes
    // the quote. Before any other character the count stays as it was.
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q += c;
  }
  // Backslashes at the end stand before the closing quote, so they are doubled to keep them from
  // escaping it.
  q.append(2 * backslashes, L'\\');
  return q + L'"';
}

// An entry reads NAME=value. The size comparison comes first so that the index is in range, and
// case is ignored because Windows ignores it in variable names.
bool same_name(const std::wstring& entry, const std::wstring& name) {
  return entry.size() > name.size() && entry[name.size()] == L'=' &&
         CompareStringOrdinal(entry.data(), int(name.size()), name.data(), int(name.size()),
                              TRUE) == CSTR_EQUAL;
}

// This process's environment with `env` replacing or adding variables.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::wstring> names;
  names.reserve(env.size());
  for (const auto& [name, value] : env) {
    names.push_back(widen(name));
  }
  std::wstring block;
  wchar_t* const strings = GetEnvironmentStringsW();
  // The strings lie one after another, each with its own terminator, and an empty one marks the
  // end.
  for (const wchar_t* p = strings; *p != L'\0'; p += std::wcslen(p) + 1) {
    const std::wstring entry = p;
    bool replaced = false;
    for (const std::wstring& name : names) {
      replaced = replaced || same_name(entry, name);
    }
    if (!replaced) {
      block += entry + L'\0';
    }
  }
  FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : env) {
    block += widen(name) + L'=' + widen(value) + L'\0';
  }
  // The additional terminator closes the block.
  return block + L'\0';
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  // The child can use a handle only if it is marked inheritable here and CreateProcessW is told to
  // pass handles on.
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  const HANDLE h =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open a handle for the tool");
  }
  return h;
}

}  // namespace

std::string make_temp_dir() {
  static unsigned serial = 0;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    const fs::path dir = base / ("mivo-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(serial++));
    std::error_code ec;
    if (fs::create_directory(dir, ec)) {
      temp_dirs().add(dir);
      return dir.generic_u8string();
    }
    if (ec) {
      throw std::runtime_error("cannot make a temporary folder");
    }
  }
}

Running::Running(const std::string& binary, const std::string& dir,
                 const std::vector<std::string>& args, const Launch& launch)
    : out_path_(capture_path(dir, "stdout")), err_path_(capture_path(dir, "stderr")) {
  // A path from a cross build has no drive (Wine maps / to Z:), so it is
  // completed here, against this process's drive, before the tool starts.
  const std::wstring given = widen(binary);
  std::wstring program(GetFullPathNameW(given.c_str(), 0, nullptr, nullptr), L'\0');
  if (program.empty() ||
      GetFullPathNameW(given.c_str(), DWORD(program.size()), program.data(), nullptr) == 0) {
    throw std::runtime_error("cannot find " + binary);
  }
  program.pop_back();
  std::wstring command = command_arg(program);
  for (const std::string& a : args) {
    command += L' ' + command_arg(widen(a));
  }
  std::wstring block = environment_block(launch.env);

  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  si.hStdOutput = inheritable(widen(out_path_), GENERIC_WRITE, CREATE_ALWAYS);
  si.hStdError = inheritable(widen(err_path_), GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION pi = {};
  const DWORD console = launch.own_console ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW;
  const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | console, block.data(),
                                      widen(dir).c_str(), &si, &pi);
  const DWORD error = GetLastError();
  CloseHandle(si.hStdInput);
  CloseHandle(si.hStdOutput);
  CloseHandle(si.hStdError);
  if (started == FALSE) {
    throw std::runtime_error("cannot start " + binary + ": error " + std::to_string(error));
  }
  process_ = pi.hProcess;
  thread_ = pi.hThread;
  process_id_ = pi.dwProcessId;
}

RunResult Running::wait() {
  WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  CloseHandle(process_);
  CloseHandle(thread_);
  process_ = nullptr;
  thread_ = nullptr;
  waited_ = true;

  RunResult r;
  r.status = int(code);
  r.out = read_file(out_path_).value_or("");
  r.err = read_file(err_path_).value_or("");
  remove_capture(out_path_);
  remove_capture(err_path_);
  return r;
}

bool narrow_arguments_can_hold(const std::string& utf8) {
  // This case must return early: WideCharToMultiByte does not accept the lossy flag for UTF-8.
  if (GetACP() == CP_UTF8) {
    return true;
  }
  const std::wstring wide = widen(utf8);
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                    nullptr, 0, nullptr, &lossy);
  return n > 0 && lossy == FALSE;
}

#else

std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/mivo-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  temp_dirs().add(pattern);
  return pattern;
}

Running::Running(const std::string& binary, const std::string& dir,
                 const std::vector<std::string>& args, const Launch& launch)
    : out_path_(capture_path(dir, "stdout")), err_path_(capture_path(dir, "stderr")) {
  // Prepared before fork: the child only makes system calls.
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  // The pointers refer to the caller's strings, which stay unchanged until execv has used them.
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("cannot start " + binary);
  }
  if (pid_ == 0) {
    // The capture files are opened before chdir, so that a relative path still means the parent's
    // folder.
    const int out_file = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_file = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_file < 0 || err_file < 0 || chdir(dir.c_str()) != 0) {
      // Leaving with _exit skips the exit handlers and buffered output that the child copied from
      // the test.
      _exit(126);
    }
    dup2(out_file, 1);
    dup2(err_file, 2);
    for (const auto& [name, value] : launch.env) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    // As an interactive shell starts a command, whatever this test was
    // started with: the signals that end a run act, unless told otherwise.
    sigset_t all;
    // Blocked and ignored signals survive execv, so both the mask and the three actions are reset.
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
      signal(s, SIG_DFL);
    }
    // This comes after the defaults, so that a signal listed here stays ignored.
    for (const int s : launch.ignored_signals) {
      signal(s, SIG_IGN);
    }
    if (launch.file_size_limit != 0) {
      // A write past the limit then fails with EFBIG rather than ending
      // the tool.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{launch.file_size_limit, launch.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        _exit(126);
      }
    }
    // A relative binary path would be looked up in the run's folder, as chdir has already
    // happened. execv returns only when it fails.
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
}

RunResult Running::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  waited_ = true;
  RunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out_path_).value_or("");
  r.err = read_file(err_path_).value_or("");
  remove_capture(out_path_);
  remove_capture(err_path_);
  return r;
}

bool narrow_arguments_can_hold(const std::string& /*utf8*/) { return true; }

#endif

// A test that leaves early still waits for the tool here, so no process or capture file stays
// behind.
Running::~Running() {
  if (!waited_) {
    wait();
  }
}

// The file is read anew at each call, so a running tool's output shows as far as it has been
// written.
std::string Running::out() const { return read_file(out_path_).value_or(""); }

RunResult run_binary(const std::string& binary, const std::string& dir,
                     const std::vector<std::string>& args, const Launch& launch) {
  return Running(binary, dir, args, launch).wait();
}

std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(native(dir))) {
    names.push_back(e.path().filename().u8string());
  }
  // Directory order is unspecified; callers compare the list with sorted ones and pass it to
  // set_difference, which needs this order.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> read_file(const std::string& path) {
  std::error_code ec;
  // Anything but a regular file gives no value; reading a pipe that is held open would never end.
  // An empty file gives an empty string instead.
  if (!fs::is_regular_file(native(path), ec)) {
    return std::nullopt;
  }
  std::ifstream in(native(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(native(path), std::ios::binary);
  out << bytes;
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

void write_sparse_file(const std::string& path, std::uint64_t size) {
  // resize_file needs an existing file, and the bytes it adds read as zeros.
  write_file(path, "");
  fs::resize_file(native(path), size);
}

void remove_file(const std::string& path) {
  std::error_code ec;
  fs::remove(native(path), ec);
}

bool make_folder(const std::string& path) {
  std::error_code ec;
  // The result is false both when the folder exists already and when it cannot be made.
  return fs::create_directory(native(path), ec);
}

bool exists(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as existing.
  const fs::file_type type = fs::symlink_status(native(path), ec).type();
  return type != fs::file_type::not_found && type != fs::file_type::none;
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(native(path), ec);
}
