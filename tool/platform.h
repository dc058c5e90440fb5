/* SPDX-License-Identifier: MIT */
// The file and process calls that differ between systems, each as thin as
// the system allows; everything the tool decides about files is written
// once above them (output_file.cpp, phases.cpp). Names are as the C
// library's narrow file functions take them; on Windows they are widened
// the way the C library widens them.
#ifndef MIVO_TOOL_PLATFORM_H
#define MIVO_TOOL_PLATFORM_H

#include <cstdint>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <csignal>
#endif

namespace platform {

// A file's identity: two names, or two open handles, of one file give the
// same. Not known for a name that names nothing.
struct FileId {
  bool known = false;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId& o) const {
    return known && o.known && volume == o.volume && index == o.index;
  }
  bool operator!=(const FileId& o) const { return !(*this == o); }
};

// The system's reason for the last failure of a C library file function.
std::string errno_reason();

// Opens an existing file to read in binary mode, without a buffer of its
// own: every reader hands over large blocks of its own. Null with the
// reason on failure.
std::FILE* open_to_read(const std::string& name, std::string& reason);

// The identity and the permission bits (as chmod takes them; 0666 where
// the system has none) of an open file.
FileId id_of(std::FILE* file);
unsigned permissions_of(std::FILE* file);
// The size of an open regular file; false for anything else (a pipe, a
// device), whose size only reading it tells.
bool regular_size(std::FILE* file, std::uint64_t& size);
// The identity of the file `name` names, not known when there is none.
FileId id_of(const std::string& name);

// Creates the file `name`, which must not exist yet, to write, with the
// permission bits `permissions` less the umask. On Windows it is marked to
// go when its last handle closes, however the process ends, until keep()
// clears the mark. Null with the reason on failure, and `existed` set when
// a file of that name was in the way.
std::FILE* create_new(const std::string& name, bool text, unsigned permissions, bool& existed,
                      std::string& reason);
bool keep(std::FILE* file, std::string& reason);

// Gives the file `from` the name `to`, replacing a file of that name
// (rename_over) or failing when one stands there (rename_new). On failure
// `from` keeps its name and `to` is as it was.
bool rename_over(const std::string& from, const std::string& to, std::string& reason);
bool rename_new(const std::string& from, const std::string& to, std::string& reason);

// Removes the file `name`: true once no file stands under it. A folder is
// never removed: false then, as when the removal fails.
bool remove_file(const std::string& name, std::string& reason);

bool is_folder(const std::string& name);

// Whether `name` names a plain file on a disk, not a pipe, a device or a
// folder; found without opening it, which would take a pipe's bytes.
bool is_plain_file(const std::string& name);

// Removes the file `name` from a signal handler: only calls that are safe
// there.
void remove_from_handler(const char* name);

// The characters that end a name's folder part.
const char* folder_separators();

// Tells this process's files from another's.
const std::string& process_id();

// While one of these lives, an interruption waits: the run is never ended
// between two renames that belong together.
class HeldInterruptions {
 public:
  HeldInterruptions();
  ~HeldInterruptions();
  HeldInterruptions(const HeldInterruptions&) = delete;
  HeldInterruptions& operator=(const HeldInterruptions&) = delete;

 private:
#ifndef _WIN32
  sigset_t saved_;
#endif
};

// While one of these lives, this process holds the lock of the folder
// `folder` ("" for the current one), for which every run waits before it
// writes a name's outputs there: two runs that would write the same files
// take turns, however each spells the folder. The lock names an existing
// folder and is let go when the process ends, however it ends, so nothing
// stays behind. Where the system cannot lock the folder (no such folder,
// a file system without locks), the run goes on without it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int folder_ = -1;
#endif
};

// From now on SIGINT, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break
// and closing the console) call `cleanup`, which may only make calls that
// are safe in a signal handler, end a cut console line, and end the run as
// the signal would have. On Windows `cleanup` is not needed and not
// called: the system removes every file that create_new marked. A signal
// that was ignored when the tool started stays ignored.
void on_interruption(void (*cleanup)());

// Standard input, output and error that are closed at the start are
// opened on the null device, read only: a file the run opens then never
// takes their place, and writes to standard output fail as they would
// have.
void guard_standard_streams();

}  // namespace platform

#endif
