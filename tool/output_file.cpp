// SPDX-License-Identifier: MIT
#include "output_file.h"

#include "console.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#endif

namespace {

// Numbers the temporary files of this process; the process id tells them
// apart from another run's.
unsigned serial = 0;

// Attempts at a temporary name before giving up: each one only meets an
// older file that a killed run of the same process id left behind.
constexpr int kAttempts = 100;

// The folder part of a name, with its separator: NAME.enc may already be as
// long as a file name can be, so the temporary name is a short one of its
// own rather than the final name plus a suffix.
template <class Name>
Name folder_of(const Name& name, const Name& separators) {
  const std::size_t end = name.find_last_of(separators);
  return end == Name::npos ? Name() : name.substr(0, end + 1);
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

#ifdef _WIN32

namespace {

// Held while an output is renamed into place, and taken for good by a
// console event, so that the run never ends between the two.
SRWLOCK commit_lock = SRWLOCK_INIT;

// The narrow names the C runtime opens are in the code page of the file
// functions; the wide functions here must name the same files.
bool widen(const std::string& narrow, std::wstring& wide) {
  const UINT code_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, narrow.data(),
                                    int(narrow.size()), nullptr, 0);
  if (n <= 0) {
    return false;
  }
  wide.assign(std::size_t(n), L'\0');
  MultiByteToWideChar(code_page, 0, narrow.data(), int(narrow.size()), wide.data(), n);
  return true;
}

// With the mark set, the system removes the file when its last handle
// closes, however the process ends.
bool mark_for_deletion(HANDLE file, bool doomed) {
  FILE_DISPOSITION_INFO info = {};
  info.DeleteFile = doomed ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != FALSE;
}

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Every temporary file is marked for deletion, so ending the process
  // removes them. Ending it at once, rather than through the C runtime's
  // exit, never waits for a lock the interrupted thread holds.
  AcquireSRWLockExclusive(&commit_lock);
  end_a_cut_line();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

std::FILE* OutputFile::open(const std::string& final_name, Mode mode) {
  abandon();
  if (!widen(final_name, final_name_)) {
    return nullptr;
  }
  if (!remove_older()) {
    return nullptr;
  }
  const std::wstring folder = folder_of(final_name_, std::wstring(L"\\/:"));
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary_name_ = folder + L".mivo-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(serial++);
    file = CreateFileW(temporary_name_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return nullptr;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  const bool text = mode == Mode::text;
  const int descriptor = mark_for_deletion(file, true)
                             ? _open_osfhandle(reinterpret_cast<intptr_t>(file),
                                               _O_WRONLY | (text ? _O_TEXT : _O_BINARY))
                             : -1;
  file_ = descriptor < 0 ? nullptr : _fdopen(descriptor, text ? "w" : "wb");
  if (file_ == nullptr) {
    if (descriptor >= 0) {
      _close(descriptor);
    } else {
      CloseHandle(file);
      DeleteFileW(temporary_name_.c_str());
    }
    return nullptr;
  }
  handle_ = file;
  return file_;
}

bool OutputFile::remove_older() const {
  // DeleteFileW refuses a folder.
  return DeleteFileW(final_name_.c_str()) != FALSE || is_missing(GetLastError());
}

bool remove_stale(const std::string& name) {
  std::wstring wide;
  if (!widen(name, wide)) {
    return false;
  }
  if (DeleteFileW(wide.c_str()) != FALSE || is_missing(GetLastError())) {
    return true;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool OutputFile::commit() {
  if (file_ == nullptr) {
    return false;
  }
  // Complete before it takes the final name; not forced to the disk, for
  // the reason the POSIX commit() below gives.
  const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  AcquireSRWLockExclusive(&commit_lock);
  const bool kept = written && mark_for_deletion(static_cast<HANDLE>(handle_), false);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  handle_ = nullptr;
  const bool renamed =
      kept && closed &&
      MoveFileExW(temporary_name_.c_str(), final_name_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  if (kept && !renamed) {
    DeleteFileW(temporary_name_.c_str());
  }
  ReleaseSRWLockExclusive(&commit_lock);
  return renamed;
}

void OutputFile::abandon() {
  if (file_ == nullptr) {
    return;
  }
  // Marked for deletion since it was opened.
  std::fclose(file_);
  file_ = nullptr;
  handle_ = nullptr;
}

void remove_outputs_on_interruption() { SetConsoleCtrlHandler(on_console_event, TRUE); }

#else

namespace {

// The temporary names of the open outputs, for the signal handler, which
// may only read them. At most two are open at once: the listing and the
// header.
constexpr int kSlots = 4;
std::atomic<const char*> pending[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");

int take_slot(const char* name) {
  for (int i = 0; i < kSlots; ++i) {
    const char* empty = nullptr;
    if (pending[i].compare_exchange_strong(empty, name)) {
      return i;
    }
  }
  return -1;
}

void release_slot(int& slot) {
  if (slot >= 0) {
    pending[slot].store(nullptr);
  }
  slot = -1;
}

// Only async-signal-safe calls. With the default action restored, the
// signal raised again ends the process once the handler returns, and the
// run's status is that of the signal.
extern "C" void on_interruption(int signal_number) {
  for (const std::atomic<const char*>& name : pending) {
    const char* const path = name.load();
    if (path != nullptr) {
      unlink(path);
    }
  }
  end_a_cut_line();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Asked once: the process keeps its id, and a run over many names makes
// three temporary names per name.
const std::string& process_id() {
  static const std::string id = std::to_string(getpid());
  return id;
}

}  // namespace

std::FILE* OutputFile::open(const std::string& final_name, Mode mode) {
  abandon();
  final_name_ = final_name;
  if (!remove_older()) {
    return nullptr;
  }
  const std::string folder = folder_of(final_name, std::string("/"));
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary_name_ = folder + ".mivo-" + process_id() + "-" + std::to_string(serial++);
    // Known to the handler before the file exists, so that no signal finds
    // the file unlisted.
    slot_ = take_slot(temporary_name_.c_str());
    if (slot_ < 0) {
      return nullptr;
    }
    // Created as fopen creates a file, with the permissions the umask
    // leaves, and never over an existing one.
    const int descriptor =
        ::open(temporary_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    if (descriptor >= 0) {
      file_ = fdopen(descriptor, mode == Mode::text ? "w" : "wb");
      if (file_ == nullptr) {
        close(descriptor);
        unlink(temporary_name_.c_str());
        release_slot(slot_);
      } else {
        // Every writer hands over large blocks of its own: without a
        // buffer, each is one write, and the C library need not ask the
        // system how large a buffer would suit the file.
        std::setvbuf(file_, nullptr, _IONBF, 0);
      }
      return file_;
    }
    release_slot(slot_);
    if (error != EEXIST) {
      return nullptr;
    }
  }
  return nullptr;
}

bool OutputFile::remove_older() const {
  // unlink refuses a folder.
  return unlink(final_name_.c_str()) == 0 || errno == ENOENT;
}

bool remove_stale(const std::string& name) {
  if (unlink(name.c_str()) == 0 || errno == ENOENT) {
    return true;
  }
  struct stat info = {};
  return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool OutputFile::commit() {
  if (file_ == nullptr) {
    return false;
  }
  // Complete before it takes the final name, so that no end of the process
  // leaves a part of it there. It is not forced to the disk first: that
  // costs a flush of the device per file, several times what packing a
  // small asset takes, which no other packer of this kind pays either.
  const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  const bool renamed =
      written && closed && std::rename(temporary_name_.c_str(), final_name_.c_str()) == 0;
  if (!renamed) {
    unlink(temporary_name_.c_str());
  }
  release_slot(slot_);
  return renamed;
}

void OutputFile::abandon() {
  if (file_ == nullptr) {
    return;
  }
  std::fclose(file_);
  file_ = nullptr;
  unlink(temporary_name_.c_str());
  release_slot(slot_);
}

void remove_outputs_on_interruption() {
  struct sigaction action = {};
  action.sa_handler = on_interruption;
  // One handler at a time: a second signal waits until the first has
  // ended the run.
  sigemptyset(&action.sa_mask);
  for (const int s : kInterruptions) {
    sigaddset(&action.sa_mask, s);
  }
  for (const int s : kInterruptions) {
    struct sigaction before = {};
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      sigaction(s, &action, nullptr);
    }
  }
}

#endif
