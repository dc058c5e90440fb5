// SPDX-License-Identifier: MIT
#include "platform.h"

#include <cerrno>
#include <cstring>

#include "console.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <atomic>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#endif

namespace platform {

std::string errno_reason() { return std::strerror(errno); }

std::FILE* open_to_read(const std::string& name, std::string& reason) {
  std::FILE* const file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    reason = errno_reason();
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

#ifdef _WIN32

namespace {

// Held while outputs are renamed into place, and taken for good by a
// console event, so that the run never ends between the two.
SRWLOCK commit_lock = SRWLOCK_INIT;
// Set by a console event before it waits for the lock: the thread that
// releases it then waits too, so that the event ends the run before the
// run can end by itself.
std::atomic<bool> interrupted{false};

std::string reason_of(DWORD error) {
  char text[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, text, sizeof text, nullptr);
  std::string reason(text, n);
  // The system's messages end with a full stop and a line end.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(error) : reason;
}

std::string last_reason() { return reason_of(GetLastError()); }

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

bool widen(const std::string& narrow, std::wstring& wide, std::string& reason) {
  if (!widen(narrow, wide)) {
    reason = reason_of(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  return true;
}

HANDLE handle_of(std::FILE* file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

FileId id_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info = {};
  FileId id;
  if (GetFileInformationByHandle(handle, &info) != FALSE) {
    id.known = true;
    id.volume = info.dwVolumeSerialNumber;
    id.index = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  }
  return id;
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
  // Ending the process at once, rather than through the C runtime's exit,
  // never waits for a lock the interrupted thread holds.
  interrupted = true;
  AcquireSRWLockExclusive(&commit_lock);
  end_a_cut_line();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

bool move(const std::string& from, const std::string& to, DWORD flags, std::string& reason) {
  std::wstring wide_from;
  std::wstring wide_to;
  if (!widen(from, wide_from, reason) || !widen(to, wide_to, reason)) {
    return false;
  }
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), flags) == FALSE) {
    reason = last_reason();
    return false;
  }
  return true;
}

}  // namespace

FileId id_of(std::FILE* file) { return id_of(handle_of(file)); }

unsigned permissions_of(std::FILE* /*file*/) { return 0666; }

bool regular_size(std::FILE* file, std::uint64_t& size) {
  const HANDLE handle = handle_of(file);
  LARGE_INTEGER bytes = {};
  if (GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &bytes) == FALSE) {
    return false;
  }
  size = std::uint64_t(bytes.QuadPart);
  return true;
}

FileId id_of(const std::string& name) {
  std::wstring wide;
  if (!widen(name, wide)) {
    return {};
  }
  const HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {};
  }
  const FileId id = id_of(handle);
  CloseHandle(handle);
  return id;
}

std::FILE* create_new(const std::string& name, bool text, unsigned /*permissions*/, bool& existed,
                      std::string& reason) {
  existed = false;
  std::wstring wide;
  if (!widen(name, wide, reason)) {
    return nullptr;
  }
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    existed = GetLastError() == ERROR_FILE_EXISTS;
    reason = last_reason();
    return nullptr;
  }
  if (!mark_for_deletion(handle, true)) {
    reason = last_reason();
    CloseHandle(handle);
    DeleteFileW(wide.c_str());
    return nullptr;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | (text ? _O_TEXT : _O_BINARY));
  if (descriptor < 0) {
    reason = errno_reason();
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* const file = _fdopen(descriptor, text ? "w" : "wb");
  if (file == nullptr) {
    reason = errno_reason();
    _close(descriptor);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool keep(std::FILE* file, std::string& reason) {
  if (!mark_for_deletion(handle_of(file), false)) {
    reason = last_reason();
    return false;
  }
  return true;
}

bool rename_over(const std::string& from, const std::string& to, std::string& reason) {
  return move(from, to, MOVEFILE_REPLACE_EXISTING, reason);
}

bool rename_new(const std::string& from, const std::string& to, std::string& reason) {
  return move(from, to, 0, reason);
}

bool remove_file(const std::string& name, std::string& reason) {
  std::wstring wide;
  if (!widen(name, wide, reason)) {
    return false;
  }
  // DeleteFileW refuses a folder.
  if (DeleteFileW(wide.c_str()) != FALSE || is_missing(GetLastError())) {
    return true;
  }
  reason = last_reason();
  return false;
}

bool is_folder(const std::string& name) {
  std::wstring wide;
  if (!widen(name, wide)) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_plain_file(const std::string& name) {
  std::wstring wide;
  // The device namespace (\\.\pipe\... and the like) holds no files.
  if (!widen(name, wide) || wide.rfind(L"\\\\.\\", 0) == 0 || wide.rfind(L"//./", 0) == 0) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

void remove_from_handler(const char* name) { DeleteFileA(name); }

const char* folder_separators() { return "\\/:"; }

const std::string& process_id() {
  static const std::string id = std::to_string(GetCurrentProcessId());
  return id;
}

HeldInterruptions::HeldInterruptions() { AcquireSRWLockExclusive(&commit_lock); }
HeldInterruptions::~HeldInterruptions() {
  ReleaseSRWLockExclusive(&commit_lock);
  if (interrupted) {
    Sleep(INFINITE);
  }
}

// A folder has no bytes that LockFileEx could lock, so the lock is a
// mutex named after the folder's identity (volume and file index), which
// every spelling of the folder gives; the system lets go of it when the
// process ends, and a run that finds it abandoned so owns it.
FolderLock::FolderLock(const std::string& folder) {
  std::wstring wide;
  if (!widen(folder.empty() ? "." : folder, wide)) {
    return;
  }
  const HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return;
  }
  const FileId id = id_of(handle);
  CloseHandle(handle);
  if (!id.known) {
    return;
  }
  const std::wstring name =
      L"Local\\mivo-folder-" + std::to_wstring(id.volume) + L"-" + std::to_wstring(id.index);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) {
    return;
  }
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return;
  }
  mutex_ = mutex;
}

FolderLock::~FolderLock() {
  if (mutex_ != nullptr) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

void on_interruption(void (* /*cleanup*/)()) { SetConsoleCtrlHandler(on_console_event, TRUE); }

void guard_standard_streams() {}

#else

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interruptions() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kInterruptions) {
    sigaddset(&set, s);
  }
  return set;
}

std::atomic<void (*)()> cleanup_on_signal{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");

// Only async-signal-safe calls. With the default action restored, the
// signal raised again ends the process once the handler returns, and the
// run's status is that of the signal.
extern "C" void on_signal(int signal_number) {
  void (*const cleanup)() = cleanup_on_signal.load();
  if (cleanup != nullptr) {
    cleanup();
  }
  end_a_cut_line();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

FileId id_of(std::FILE* file) {
  struct stat info = {};
  FileId id;
  if (fstat(fileno(file), &info) == 0) {
    id = {true, std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
  }
  return id;
}

unsigned permissions_of(std::FILE* file) {
  struct stat info = {};
  return fstat(fileno(file), &info) == 0 ? unsigned(info.st_mode) & 0777u : 0666u;
}

bool regular_size(std::FILE* file, std::uint64_t& size) {
  struct stat info = {};
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  size = std::uint64_t(info.st_size);
  return true;
}

FileId id_of(const std::string& name) {
  struct stat info = {};
  FileId id;
  if (stat(name.c_str(), &info) == 0) {
    id = {true, std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
  }
  return id;
}

std::FILE* create_new(const std::string& name, bool text, unsigned permissions, bool& existed,
                      std::string& reason) {
  const int descriptor =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(permissions));
  existed = descriptor < 0 && errno == EEXIST;
  if (descriptor < 0) {
    reason = errno_reason();
    return nullptr;
  }
  std::FILE* const file = fdopen(descriptor, text ? "w" : "wb");
  if (file == nullptr) {
    reason = errno_reason();
    close(descriptor);
    unlink(name.c_str());
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool keep(std::FILE* /*file*/, std::string& /*reason*/) { return true; }

bool rename_over(const std::string& from, const std::string& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    reason = errno_reason();
    return false;
  }
  return true;
}

bool rename_new(const std::string& from, const std::string& to, std::string& reason) {
  // A second name, which cannot replace anything, then the first one goes;
  // if it cannot, the second goes again, so that the caller, told of the
  // failure, removes the one file under its first name.
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) {
      return true;
    }
    reason = errno_reason();
    unlink(to.c_str());
    return false;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
    reason = errno_reason();
    return false;
  }
  // A file system without hard links: looked at, then renamed, so only a
  // file made in that instant could be replaced.
  struct stat info = {};
  if (lstat(to.c_str(), &info) == 0) {
    reason = std::strerror(EEXIST);
    return false;
  }
  return rename_over(from, to, reason);
}

bool remove_file(const std::string& name, std::string& reason) {
  // unlink refuses a folder.
  if (unlink(name.c_str()) == 0 || errno == ENOENT) {
    return true;
  }
  reason = errno_reason();
  return false;
}

bool is_folder(const std::string& name) {
  struct stat info = {};
  return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_plain_file(const std::string& name) {
  struct stat info = {};
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void remove_from_handler(const char* name) { unlink(name); }

const char* folder_separators() { return "/"; }

const std::string& process_id() {
  static const std::string id = std::to_string(getpid());
  return id;
}

HeldInterruptions::HeldInterruptions() {
  const sigset_t held = interruptions();
  sigprocmask(SIG_BLOCK, &held, &saved_);
}

HeldInterruptions::~HeldInterruptions() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

// flock() on the folder itself: it takes a descriptor opened only to
// read, and any name of the folder opens the same one.
FolderLock::FolderLock(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  int locked = -1;
  do {
    locked = flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    close(fd);
    return;
  }
  folder_ = fd;
}

FolderLock::~FolderLock() {
  if (folder_ >= 0) {
    close(folder_);
  }
}

void on_interruption(void (*cleanup)()) {
  cleanup_on_signal = cleanup;
  struct sigaction action = {};
  action.sa_handler = on_signal;
  // One handler at a time: a second signal waits until the first has
  // ended the run.
  action.sa_mask = interruptions();
  for (const int s : kInterruptions) {
    struct sigaction before = {};
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      sigaction(s, &action, nullptr);
    }
  }
}

void guard_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free descriptor is this one.
      const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (null >= 0 && null != fd) {
        close(null);
      }
    }
  }
}

#endif

}  // namespace platform
